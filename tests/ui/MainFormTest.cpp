// The main window's first show (first run, incomplete link settings, automatic connection)
// and its exit question.
#include "UiFakes.h"
#include "core/Calibration.h"
#include "core/Recording.h"
#include "core/Texts.h"
#include "link/DeviceLink.h"
#include "station/PlantModel.h"
#include "ui/charts/MainCharts.h"
#include "ui/main/FaultList.h"
#include "ui/main/FirstRunNotice.h"
#include "ui/main/InverterGrid.h"
#include "ui/main/LogPane.h"
#include "ui/main/SettingsPage.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TMainForm.h"
#include "ui/main/TrayIcon.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

// The window with its boxes and questions answered by the test.
struct TestMainForm : TMainForm {
  using TMainForm::TMainForm;
  bool answer = false;
  QStringList questions;
  std::vector<Box> boxes;
  void ShowBox(const QString& caption, const QString& text, BoxIcon) override {
    boxes.push_back({caption, text});
  }
  bool AskYesNo(const QString& caption, const QString& text, bool) override {
    questions << caption + "|" + text;
    return answer;
  }
  bool trayAvailable = true;
  bool TrayAvailable() const override { return trayAvailable; }
};

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    actions.onLoad = [this] {
      state.iLanguage = 1;
      state.ModemID = QStringLiteral("12345678");
      state.iProtocol = ProtoSerial;
      state.ModemPort = QStringLiteral("ttyS0");
      state.CompanyName = QStringLiteral("Sun Farm");
      state.SysTitle = QStringLiteral("Roof");
      state.HostPort = state.LocalHostPort = 9982;
      for (int k = 1; k <= 30; ++k)
        SetInverter(state, k, QString::number(0x2000 + k, 16).toUpper(), StatusOn);
    };
    form.resize(1200, 780);  // the tiles leave room below their last row
  }
  QStringList StatusLines() const {
    return form.MemoStatus->toPlainText().split(QLatin1Char('\n'));
  }
  QString T(int n) const { return LangText(state, n); }

  SharedState state;
  FakeActions actions;
  Clock clock;
  TestMainForm form{state, {}, actions, clock, PlainPower()};
};

TEST_F(MainFormTest, FirstRunHintsAndDoesNotConnect) {
  actions.onLoad = [this] { state.bFirstRun = true; };
  form.FormFirstShow();
  EXPECT_TRUE(actions.startUpOver);  // the operator's first connect shows its failure
  EXPECT_EQ(StatusLines().last(), T(Txt::SetUpModemFirst));
  EXPECT_EQ(form.MainPageFrame->currentIndex(), 0);
  EXPECT_FALSE(actions.calls.contains("connectAndTest"));
  EXPECT_EQ(form.DetailList->colCount(), 0);
}

TEST_F(MainFormTest, CompleteSettingsBuildTheGridAndConnect) {
  form.FormFirstShow();
  EXPECT_EQ(actions.calls, (QStringList{"loadSettings", "connectAndTest"}));
  EXPECT_EQ(StatusLines(), QStringList{T(Txt::SystemReady)});
  EXPECT_GT(form.DetailList->colCount(), 0);
  EXPECT_TRUE(form.selection().CurSelMIID.isEmpty());  // the panels open on the plant total
  EXPECT_EQ(state.DayChartFrom, 6);
  EXPECT_EQ(state.DayChartTo, 20);
}

TEST_F(MainFormTest, IncompleteLinkSettingsShowTheSetupPage) {
  struct Case {
    const char* name;
    int protocol;
    QString port, host;
    int hostPort;
    int text;
  } cases[] = {
      {"serial without port", ProtoSerial, QString(), QString(), 0, Txt::NoModemOrPort},
      {"udp with host port 0", ProtoUdp, QString(), QStringLiteral("127.0.0.1"), 0,
       Txt::NoModemOrHost},
  };
  for (const Case& c : cases) {
    SharedState s;
    FakeActions a;
    a.onLoad = [&] {
      s.iLanguage = 1;
      s.ModemID = QStringLiteral("12345678");
      s.iProtocol = c.protocol;
      s.ModemPort = c.port;
      s.HostIP = c.host;
      s.HostPort = c.hostPort;
      s.LocalHostPort = 9982;
    };
    TestMainForm f(s, {}, a, clock, PlainPower());
    f.FormFirstShow();
    EXPECT_EQ(f.MainPageFrame->currentIndex(), 1) << c.name;
    EXPECT_EQ(f.MemoStatus->toPlainText().split('\n').last(), LangText(s, c.text)) << c.name;
    EXPECT_FALSE(a.calls.contains("connectAndTest")) << c.name;
  }
}

// The serial ports are listed while the setup page, where one is chosen, is shown, and at once
// when it comes up: a port that went away while the home page was shown is gone from the list.
TEST_F(MainFormTest, TheSetupPageListsTheSerialPortsWhenItComesUp) {
  form.FormFirstShow();
  ASSERT_EQ(form.MainPageFrame->currentIndex(), 0);
  form.settings->SetPortList({QStringLiteral("ttyGone")});
  form.MainPageFrame->setCurrentIndex(TMainForm::kSetupPage);
  EXPECT_EQ(form.settings->cmbPortList->findText(QStringLiteral("ttyGone")), -1);
}

TEST_F(MainFormTest, OperatingWindowIsRepaired) {
  struct Case {
    int from, to, wantFrom, wantTo;
  } cases[] = {{24, 10, 6, 20}, {8, 8, 8, 9}, {0, 0, 6, 20}};
  for (const Case& c : cases) {
    SharedState s;
    FakeActions a;
    a.onLoad = [&] {
      s.bFirstRun = true;
      s.DayChartFrom = c.from;
      s.DayChartTo = c.to;
    };
    TestMainForm f(s, {}, a, clock, PlainPower());
    f.FormFirstShow();
    EXPECT_EQ(s.DayChartFrom, c.wantFrom) << c.from << "-" << c.to;
    EXPECT_EQ(s.DayChartTo, c.wantTo) << c.from << "-" << c.to;
  }
}

TEST_F(MainFormTest, ExitAsksAndClosesOnlyWhenTheDatabasesClose) {
  form.FormFirstShow();
  form.show();
  form.answer = false;
  EXPECT_FALSE(form.close());
  ASSERT_EQ(form.questions.size(), 1);
  EXPECT_EQ(form.questions[0], T(Txt::Confirm) + "?|" + T(Txt::AskExit) + "[Roof]?");
  EXPECT_FALSE(actions.calls.contains("saveMStatus"));

  form.answer = true;
  actions.closeOk = false;
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(actions.calls.contains("saveMStatus"));
  EXPECT_FALSE(actions.calls.contains("disconnect"));

  actions.closeOk = true;
  actions.connected = true;
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(actions.calls.contains("disconnect"));
}

// One title per installation: the caption, its label, the tray icon and the exit question all
// show the stored title; a store still holding the maker's default (a new system database)
// shows the generic edition's title, which the settings page then offers for saving; a saved
// title is shown everywhere at once.
TEST_F(MainFormTest, OneTitleInTheCaptionTheTrayAndTheExitQuestion) {
  const auto expectTitle = [this](const QString& title) {
    EXPECT_EQ(form.windowTitle(), title);
    EXPECT_EQ(form.lblSystemTitle->text(), title);
    EXPECT_EQ(form.tray->icon->toolTip(), title);
    form.questions.clear();
    form.answer = false;
    form.close();
    ASSERT_EQ(form.questions.size(), 1);
    EXPECT_EQ(form.questions[0], T(Txt::Confirm) + "?|" + T(Txt::AskExit) + "[" + title + "]?");
  };
  const struct {
    const char* stored;
    bool firstRun;
    const char* shown;
  } cases[] = {
      {"Roof", false, "Roof"},
      {"Orvenna Monitoring System", true, "Power Monitoring System"},
      {"Orvenna Electric Power Monitoring System", false, "Power Monitoring System"},
      {"Power Monitoring System", false, "Power Monitoring System"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    SharedState s;
    FakeActions a;
    a.onLoad = [&] {
      s.iLanguage = 2;
      s.bFirstRun = c.firstRun;
      s.SysTitle = QString::fromUtf8(c.stored);
      s.ModemID = QStringLiteral("12345678");
      s.ModemPort = QStringLiteral("ttyS0");
      SetInverter(s, 1, QStringLiteral("2001"), StatusOn);
    };
    TestMainForm f(s, {}, a, clock, PlainPower());
    f.FormFirstShow();
    f.show();
    const QString shown = QString::fromUtf8(c.shown);
    EXPECT_EQ(f.windowTitle(), shown);
    EXPECT_EQ(f.lblSystemTitle->text(), shown);
    EXPECT_EQ(f.tray->icon->toolTip(), shown);
    EXPECT_EQ(f.settings->edtSystemTitle->text(), shown);
    f.close();
    ASSERT_EQ(f.questions.size(), 1);
    EXPECT_EQ(f.questions[0],
              LangText(s, Txt::Confirm) + "?|" + LangText(s, Txt::AskExit) + "[" + shown + "]?");
  }

  form.FormFirstShow();
  form.show();
  expectTitle(QStringLiteral("Roof"));
  actions.onSaveSettings = [this](const SettingsForm& f) { state.SysTitle = f.SysTitle; };
  form.settings->SetPortList({QStringLiteral("ttyS0")});
  form.settings->cmbPortList->setCurrentIndex(0);
  form.settings->edtSystemTitle->setText(QStringLiteral("North roof"));
  form.settings->btnSaveTitleClick();
  ASSERT_FALSE(actions.savedSettings.empty());
  expectTitle(QStringLiteral("North roof"));
}

// Yes answered while a save runs: the exit saves wait for it, and the exit then goes on
// without asking again.
TEST_F(MainFormTest, ExitWaitsForARunningSave) {
  form.FormFirstShow();
  form.show();
  form.answer = true;
  actions.saving = true;
  EXPECT_FALSE(form.close());
  EXPECT_FALSE(actions.calls.contains("saveMStatus"));
  QTest::qWait(100);
  EXPECT_TRUE(form.isVisible());
  actions.saving = false;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 2000));
  EXPECT_TRUE(actions.calls.contains("closeDatabases"));
  EXPECT_EQ(form.questions.size(), 1);
}

TEST_F(MainFormTest, ExitWithoutConnectionHasNoIntervalToFinish) {
  form.FormFirstShow();
  form.show();
  form.answer = true;
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(actions.calls.contains("saveMStatus"));
  EXPECT_FALSE(actions.calls.contains("disconnect"));  // its saves would store zeros
}

// A logout or shutdown: the saves run once, without a question, and the close that follows
// (the application's quit closes every window) asks nothing.
TEST_F(MainFormTest, SystemExitSavesOnceAndAsksNothing) {
  form.FormFirstShow();
  form.show();
  actions.connected = true;
  state.bCloseToTray = true;
  form.ExitWithoutQuestion();
  EXPECT_EQ(actions.calls.count("saveMStatus"), 1);
  EXPECT_TRUE(actions.calls.contains("disconnect"));
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(form.questions.isEmpty());
  EXPECT_EQ(actions.calls.count("saveMStatus"), 1);
}

// An unreadable system database: its error is shown, nothing is connected or shown as ready,
// and the station ends instead of running on empty settings.
TEST_F(MainFormTest, UnreadableSettingsStopTheFirstShow) {
  actions.loadOk = false;
  form.FormFirstShow();
  EXPECT_TRUE(form.StartFailed());
  ASSERT_EQ(form.boxes.size(), 1u);
  EXPECT_EQ(form.boxes[0].text, actions.loadError());
  EXPECT_EQ(actions.calls, QStringList{"loadSettings"});
  EXPECT_FALSE(StatusLines().contains(T(Txt::SystemReady)));
  EXPECT_TRUE(form.close());  // no exit question, no saves over empty settings
  EXPECT_TRUE(form.questions.isEmpty());
}

TEST_F(MainFormTest, CloseToTrayHidesWithoutAskingUnlessFromTheMenu) {
  form.FormFirstShow();
  state.bCloseToTray = true;
  form.show();
  form.close();
  EXPECT_TRUE(form.questions.isEmpty());
  EXPECT_TRUE(form.isHidden());
  form.show();
  form.bExitSys = true;
  form.close();
  EXPECT_EQ(form.questions.size(), 1);
}

TEST_F(MainFormTest, GroupLogShowsTheNoticeUntilConnected) {
  EXPECT_FALSE(form.redtGroup->NotConnectedPanel()->isHidden());
  form.ShowGroupConnected(true);
  form.AddGroupLog(QStringLiteral("Modem:12345678@ttyS0...Connected!"), LogColour::Green);
  EXPECT_TRUE(form.redtGroup->NotConnectedPanel()->isHidden());
  form.ClearGroupLog();
  form.ShowGroupConnected(false);
  EXPECT_TRUE(form.redtGroup->toPlainText().isEmpty());
  EXPECT_FALSE(form.redtGroup->NotConnectedPanel()->isHidden());
}

TEST_F(MainFormTest, TileClicksDriveThePanels) {
  form.FormFirstShow();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  InverterGrid* grid = form.DetailList;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 1).center());
  EXPECT_EQ(form.panels->lblInverterID->text(), QStringLiteral("2002"));
  EXPECT_EQ(form.charts->lblChartType->text(), QStringLiteral("ID:2002"));

  // A status answer: the link changes the record and asks for the tile.
  state.slot(2).InverterStatus = StatusFault;
  form.RefreshSingle(2);
  QTest::qWait(2 * TMainForm::kPanelDelayMs);  // the panels follow the answers a moment later
  EXPECT_EQ(form.panels->lblInverterStatus->text(), QStringLiteral("Fault "));

  // Outside the tiles (the fixed margin): the selection goes, the panels show the plant.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    QPoint(grid->fixedColWidth() / 2, grid->CellRect(1, 1).center().y()));
  EXPECT_TRUE(form.selection().CurSelMIID.isEmpty());
  EXPECT_EQ(form.charts->lblChartType->text(), QStringLiteral("Total"));
  EXPECT_TRUE(form.panels->pnlInverterStatus->isHidden());
}

TEST_F(MainFormTest, SavingAnotherLanguageRecaptionsAtOnce) {
  form.FormFirstShow();
  EXPECT_EQ(form.MainPageFrame->tabText(0), QStringLiteral("Main Page"));
  EXPECT_EQ(form.settings->btnSaveTitle->text(), QStringLiteral("Save(&S):"));
  form.settings->SetPortList({QStringLiteral("ttyS0")});
  form.settings->cmbPortList->setCurrentIndex(0);
  form.settings->cmbLanguage->setCurrentIndex(2);
  // As the station does with saved settings.
  actions.onSaveSettings = [&](const SettingsForm& f) { ApplySettings(f, state); };
  form.settings->btnSaveTitleClick();
  EXPECT_EQ(state.iLanguage, 2);
  EXPECT_EQ(form.MainPageFrame->tabText(0), QStringLiteral("主页"));
  EXPECT_EQ(form.MainPageFrame->tabText(1), QStringLiteral("设置"));
  // Lines already written stay in their language; the new one is Chinese.
  EXPECT_EQ(StatusLines().first(), QStringLiteral("System ready, please connect to ZEL-Modem."));
  EXPECT_EQ(StatusLines().last(), LangText(state, Txt::SettingsSaved));
  EXPECT_NE(StatusLines().last(), QStringLiteral("System settings save successfully!"));
}

// The scroll bars of the dark panels are drawn dark (groove and handle), not as the light
// hatched strips a panel background leaves them with.
TEST_F(MainFormTest, DarkPanelsHaveDarkScrollBars) {
  form.FormFirstShow();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (int k = 0; k < 40; ++k) form.AddStatusLog(QStringLiteral("line %1").arg(k));
  QCoreApplication::processEvents();
  const QAbstractScrollArea* areas[] = {form.DetailList, form.MemoStatus, form.faults->FaultList};
  for (const QAbstractScrollArea* area : areas) {
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible()) << qPrintable(area->objectName());
    const QImage image = bar->grab().toImage();
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) light += QColor(image.pixel(x, y)).lightness() > 170;
    EXPECT_EQ(light, 0) << qPrintable(area->objectName());
  }
}

// A plant not set up yet: where the tiles will be, the main page names the setup tab as it is
// captioned and the two steps, in the current language, and the fault tab does not claim
// that all inverters run normally. A saved list brings the tiles and the notice goes; a list
// emptied again brings it back.
TEST_F(MainFormTest, FirstRunGuidesToTheSetupUntilThePlantHasInverters) {
  const auto shown = [](const QString& caption) {
    return QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
  };
  for (int language : {1, 2, 3}) {
    SharedState s;
    FakeActions a;
    a.onLoad = [&] {
      s.bFirstRun = true;
      s.iLanguage = language;
    };
    TestMainForm f(s, {}, a, clock, PlainPower());
    f.resize(1200, 780);
    f.FormFirstShow();
    ASSERT_FALSE(f.lblFirstRun->isHidden()) << language;
    const QString notice = QTextDocumentFragment::fromHtml(f.lblFirstRun->text()).toPlainText();
    EXPECT_TRUE(notice.contains(LangText(s, Txt::NoInverters))) << language;
    EXPECT_TRUE(notice.contains(f.MainPageFrame->tabText(1))) << language;
    EXPECT_TRUE(notice.contains(QStringLiteral("1. ") + LangText(s, Txt::SettingsPanel)))
        << language;
    EXPECT_TRUE(notice.contains(QStringLiteral("2. ") + shown(LangText(s, Txt::ModemAndInverters))))
        << language;
    EXPECT_TRUE(notice.contains(shown(LangText(s, Txt::SaveAndConnect))))
        << language;  // Save&Connect
    EXPECT_FALSE(notice.contains(QStringLiteral("%"))) << language;
    EXPECT_FALSE(f.faults->tabText(0).contains(LangText(s, Txt::AllNormal))) << language;

    // The settings and the list saved: the tiles come, the notice goes.
    s.bFirstRun = false;
    for (int k = 1; k <= 3; ++k) SetInverter(s, k, QString::number(0x2000 + k, 16), StatusOn);
    f.Ui().plant.SetList();
    f.Ui().plant.SetListFault();
    QTest::qWait(2 * TMainForm::kPanelDelayMs);  // the fault list follows a moment later
    EXPECT_TRUE(f.lblFirstRun->isHidden()) << language;
    EXPECT_GT(f.DetailList->colCount(), 0) << language;
    EXPECT_EQ(f.faults->tabText(0), LangText(s, Txt::AllNormal)) << language;

    // The plant emptied again (the system initialised).
    s.MaxInverterNum = 0;
    f.Ui().plant.SetListClear();
    f.Ui().plant.SetListFault();
    QTest::qWait(2 * TMainForm::kPanelDelayMs);
    EXPECT_FALSE(f.lblFirstRun->isHidden()) << language;
    EXPECT_FALSE(f.faults->tabText(0).contains(LangText(s, Txt::AllNormal))) << language;
  }
}

// The window's disconnect, through the real link: the live values are zeroed before the plant
// summary is refreshed, so the plant power reads 0 and not the output of the last readings.
TEST_F(MainFormTest, PlantPowerReadsZeroAfterADisconnect) {
  struct LinkActions : FakeActions {
    DeviceLink* link = nullptr;
    bool isConnected() const override { return link->Connected(); }
    void disconnect() override {
      calls << "disconnect";
      link->DisConnect();
    }
  };
  SharedState s;
  LinkActions a;
  a.onLoad = [&] {
    s.iLanguage = 1;
    s.ModemID = QStringLiteral("12345678");
    s.iProtocol = ProtoUdp;  // incomplete on purpose: the first show does not connect
    for (int k = 1; k <= 30; ++k)
      SetInverter(s, k, QString::number(0x2000 + k, 16).toUpper(), StatusOn);
  };
  Clock linkClock;
  Calibration calibration;
  NoRecording recording;
  TestMainForm f(s, {}, a, linkClock, PlainPower());
  PlantModel plant(s, linkClock, f.Ui(), recording);
  DeviceLink link(s, linkClock, calibration, f.Ui(), plant);
  a.link = &link;
  f.resize(1200, 780);
  f.FormFirstShow();

  // Connected, every inverter giving 2 A at 230 V: 13.8 kW.
  link.Context().st.phase = LinkPhase::Connected;
  for (int k = 1; k <= 30; ++k) {
    s.slot(k).AcCurrent = 20000;
    s.slot(k).AcVoltage = 2300000;
  }
  f.Ui().plant.RefreshSingle(1);
  QTest::qWait(2 * TMainForm::kPanelDelayMs);  // the panels follow the answers a moment later
  ASSERT_EQ(f.panels->lblTotalPower->text(), QStringLiteral("13.8 KW"));

  f.Ui().session.DisconnectModem();
  ASSERT_TRUE(a.calls.contains("disconnect"));
  EXPECT_FALSE(link.Connected());
  QTest::qWait(2 * TMainForm::kPanelDelayMs);
  EXPECT_EQ(f.panels->lblTotalPower->text(), QStringLiteral("0 W"));
  EXPECT_EQ(f.panels->lblNoSelectionPower->text(), T(Txt::PowerNow) + QStringLiteral(" 0 W"));
}

}  // namespace
}  // namespace qzm::test
