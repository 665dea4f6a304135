// The main window's frame pieces: tray and exit, the lamp, the task labels as the real link
// drives them, the patrol button and menus, the connecting panel's centring, and the caption
// table in every language.
#include "UiFakes.h"
#include "core/Language.h"
#include "core/Recording.h"
#include "core/Texts.h"
#include "link/DeviceLink.h"
#include "station/PlantModel.h"
#include "ui/frame/CaptionButton.h"
#include "ui/main/BusyAnimation.h"
#include "ui/main/CaptionTable.h"
#include "ui/main/ConnectingPanel.h"
#include "ui/main/FaultList.h"
#include "ui/main/InverterGrid.h"
#include "ui/main/InverterListPage.h"
#include "ui/main/LogPane.h"
#include "ui/main/PortLamp.h"
#include "ui/main/SettingsPage.h"
#include "ui/main/TMainForm.h"
#include "ui/main/ToolBar.h"
#include "ui/main/TrayIcon.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace qzm::test {
namespace {

// Stands in for the real form where a test must not meet a modal box or depend on the desktop:
// boxes are dropped, questions are answered from a field and counted, and the tray's presence is a
// switch. Tests that want the real boxes call TMainForm::AskYesNo and TMainForm::ShowBox by
// qualified name, which goes past these overrides.
struct FrameTestForm : TMainForm {
  using TMainForm::TMainForm;
  // The reply to every question. It starts as No, so a close or exit that asks is declined and the
  // form stays up for the next step.
  bool answer = false;
  // Counts up with each question and is not reset by the form, so a test running several cases
  // sets it back to 0 itself.
  int questions = 0;
  bool trayAvailable = true;
  void ShowBox(const QString&, const QString&, BoxIcon) override {}
  bool AskYesNo(const QString&, const QString&, bool) override {
    ++questions;
    return answer;
  }
  // Taken from the field so that the result is the same on machines with and without a
  // notification area.
  bool TrayAvailable() const override { return trayAvailable; }
};

class MainWindowFrameTest : public ::testing::Test {
 protected:
  // The form is a member and therefore already built when this runs. The load hook is set before
  // show(), so that it is in place whenever the form loads.
  void SetUp() override {
    state.iLanguage = 1;
    actions.onLoad = [this] {  // a configured plant, English
      state.iLanguage = 1;
      state.ModemID = QStringLiteral("12345678");
      state.iProtocol = ProtoSerial;
      state.ModemPort = QStringLiteral("ttyS0");
      state.CompanyName = QStringLiteral("Sun Farm");
      state.SysTitle = QStringLiteral("Roof");
      state.HostPort = state.LocalHostPort = 9982;
    };
    form.resize(1100, 700);
    form.show();
    // Mouse events and visibility checks in the tests need a window that is really on screen, so a
    // failure here ends the test early.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  // Counts occurrences of the text in the whole memo, not lines: a line holding it twice counts as
  // two.
  int StatusLineCount(const QString& part) const {
    return form.MemoStatus->toPlainText().count(part);
  }

  // The order of these members matters. The form's constructor takes the three above it, so they
  // must be declared first; destruction runs in reverse, so the form goes while they still exist.
  SharedState state;
  FakeActions actions;
  Clock clock;
  // The second argument is a default station configuration, with nothing read from disk; tests
  // that need configured values build their own form instead.
  FrameTestForm form{state, {}, actions, clock, PlainPower()};
};

// All cases run on one form, one after the other, so each has to put the window and the tray back
// for the next.
TEST_F(MainWindowFrameTest, TrayOptionsHideOnlyWhereATrayExists) {
  enum Action { CloseButton, ExitMenu, MinimiseButton };
  const struct Case {
    // The first three flags are the situation, the action is what the user does, and the rest is
    // what must follow. A case that asks is answered No, so its window is expected to stay
    // visible.
    const char* name;
    bool closeToTray, minimiseToTray, trayAvailable;
    Action action;
    bool hidden, trayShown;
    int questions;
  } cases[] = {
      {"close to tray", true, false, true, CloseButton, true, true, 0},
      {"Exit still asks", true, false, true, ExitMenu, false, false, 1},
      {"close without option asks", false, false, true, CloseButton, false, false, 1},
      {"close to tray, no tray", true, false, false, CloseButton, false, false, 1},
      {"minimise to tray", false, true, true, MinimiseButton, true, true, 0},
      {"minimise without option", false, false, true, MinimiseButton, false, false, 0},
      {"minimise to tray, no tray", false, true, false, MinimiseButton, false, false, 0},
  };
  for (const Case& c : cases) {
    // The options go straight into the shared state with no call to the form, so it has to look at
    // them when the button is used.
    state.bCloseToTray = c.closeToTray;
    state.bMinimizeToTray = c.minimiseToTray;
    form.trayAvailable = c.trayAvailable;
    form.questions = 0;
    // Undoes the hiding or minimising of the case before; otherwise the case after "minimise
    // without option" would start from a minimised window.
    form.showNormal();
    switch (c.action) {
      case CloseButton:
        QTest::mouseClick(form.imgClose, Qt::LeftButton);
        break;
      case ExitMenu:
        form.toolBar->menuExit->trigger();
        break;
      case MinimiseButton:
        QTest::mouseClick(form.imgMin, Qt::LeftButton);
        break;
    }
    EXPECT_EQ(form.isHidden(), c.hidden) << c.name;
    EXPECT_EQ(form.tray->isShown(), c.trayShown) << c.name;
    EXPECT_EQ(form.questions, c.questions) << c.name;
    // When minimising does not lead to the tray it must still be an ordinary minimise, not a click
    // without effect.
    if (c.action == MinimiseButton && !c.hidden) {
      EXPECT_TRUE(form.windowState() & Qt::WindowMinimized) << c.name;
    }
    // Called even in the cases that never reached the tray, so it has to cope with that, and the
    // icon must be gone afterwards either way.
    form.LeaveTray();
    EXPECT_FALSE(form.tray->isShown()) << c.name;
  }
  // The missing tray was said once, although both options met it.
  EXPECT_EQ(StatusLineCount(QStringLiteral("no notification area")), 1);
}

TEST_F(MainWindowFrameTest, LeavingTheTrayRestoresTheStateBeforeAndExitFromTheTrayAsks) {
  state.bMinimizeToTray = true;
  form.showMaximized();  // the window system's maximise is undone, the state stays normal
  QTest::mouseClick(form.imgMin, Qt::LeftButton);
  ASSERT_TRUE(form.isHidden());
  form.tray->menuShowWindow->trigger();
  EXPECT_TRUE(form.isVisible());
  // Compared with the state the form itself noted before hiding, not with a fixed value, so the
  // check holds whatever the window system made of the maximise request.
  EXPECT_EQ(form.windowState(), form.preWindowState);
  EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);

  // Back into the tray, so that the exit below starts from a hidden window.
  QTest::mouseClick(form.imgMin, Qt::LeftButton);
  // Must be set before the trigger, because the question is asked and answered inside that call.
  form.answer = true;
  form.tray->menuTrayExit->trigger();
  // The count was never reset in this test, so 1 also proves that hiding twice and restoring once
  // asked nothing.
  EXPECT_EQ(form.questions, 1);
  EXPECT_TRUE(actions.calls.contains("closeDatabases"));
  EXPECT_FALSE(form.tray->isShown());
}

// Close-to-tray is on here, yet the Exit entry must ask. With the answer No, none of the leaving
// steps may have run, not even those that would normally come before the window goes.
TEST_F(MainWindowFrameTest, NoToTheExitQuestionLeavesTheStationRunningAndConnected) {
  actions.connected = true;
  state.bCloseToTray = true;
  form.answer = false;
  form.toolBar->menuExit->trigger();
  EXPECT_EQ(form.questions, 1);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(actions.connected);
  EXPECT_FALSE(actions.calls.contains("saveMStatus"));
  EXPECT_FALSE(actions.calls.contains("closeDatabases"));
  EXPECT_FALSE(actions.calls.contains("disconnect"));
  // The close button afterwards goes to the tray again, without a question.
  QTest::mouseClick(form.imgClose, Qt::LeftButton);
  // Still 1 from the refused exit. That refusal must leave nothing behind that would make the next
  // click on the close button count as an exit.
  EXPECT_EQ(form.questions, 1);
  EXPECT_TRUE(form.isHidden());
}

// Drives the lamp through the form's own connection view, so the path from the view to the tool
// bar is tested along with the lamp.
TEST_F(MainWindowFrameTest, LampColourAndBlinkFollowTheConnection) {
  ConnectionView& view = form.Ui().connection;
  PortLamp* lamp = form.toolBar->iPortStatus;
  const QColor lime(0, 255, 0), red(255, 0, 0);
  EXPECT_EQ(lamp->colour(), red);
  // Covers the change in both directions and ends connected, which the check of the online text
  // after the loop relies on.
  for (bool connected : {true, false, true}) {
    view.SetConnected(connected);
    EXPECT_EQ(lamp->colour(), connected ? lime : red);
    // Blinking toggles the lamp, so one blink must change it and a second bring it back. Comparing
    // with the value before avoids assuming which phase it starts in.
    const bool before = lamp->active();
    lamp->Blink();
    EXPECT_NE(lamp->active(), before);
    lamp->Blink();
    EXPECT_EQ(lamp->active(), before);
  }
  // Only the beginning is compared, because the label can carry more after the status, such as the
  // last cycle's time.
  EXPECT_TRUE(
      form.toolBar->lblLinkState->text().startsWith(LangText(state, Txt::StatusOnline).trimmed()));
  QTest::mouseDClick(lamp, Qt::LeftButton);
  EXPECT_EQ(actions.calls.count("lampDoubleClick"), 1);
}

TEST_F(MainWindowFrameTest, LinkStateShowsTheLastCompletedCycle) {
  ToolBar* bar = form.toolBar;
  EXPECT_EQ(bar->lblLinkState->text(), LangText(state, Txt::NotConnected));
  state.LastCycleEnd = QDateTime(QDate(2026, 6, 1), QTime(10, 35));
  // Writing LastCycleEnd tells nobody, so the label picks it up when the lamp next blinks. The
  // time is shown as month-day and hour:minute: 1 June, 10:35 becomes "06-01 10:35".
  bar->iPortStatus->Blink();
  EXPECT_TRUE(bar->lblLinkState->text().endsWith(LangText(state, Txt::LastCycle) + " 06-01 10:35"));
}

// The history behind the polling is shown where the operator looks, through the connection
// view the station tells, and goes once it has caught up.
TEST_F(MainWindowFrameTest, TheToolBarSaysWhileTheHistoryIsBehind) {
  ToolBar* bar = form.toolBar;
  ConnectionView& view = form.Ui().connection;
  // isVisibleTo(bar) asks whether the label would show if the bar did, so the result does not
  // depend on the state of the windows above the bar.
  EXPECT_FALSE(bar->lblRecording->isVisibleTo(bar));
  view.SetRecordingBehind(3, QDateTime(QDate(2026, 6, 15), QTime(10, 5)));
  EXPECT_TRUE(bar->lblRecording->isVisibleTo(bar));
  EXPECT_EQ(bar->lblRecording->text(), "History behind since 06-15 10:05 (cycles waiting: 3)");
  // A count of zero is what hides the label; the null date that goes with it is not shown.
  view.SetRecordingBehind(0, {});
  EXPECT_FALSE(bar->lblRecording->isVisibleTo(bar));
}

TEST_F(MainWindowFrameTest, AViewersHistoryNoticeTakesTheLinkStatesPlaceUntilItGoes) {
  ToolBar* bar = form.toolBar;
  ConnectionView& view = form.Ui().connection;
  state.LastCycleEnd = QDateTime(QDate(2026, 6, 1), QTime(10, 35));
  // Brings the last cycle into the label before its text is remembered. Without this blink the
  // remembered text would lack the cycle and could not match what comes back after the notice.
  bar->iPortStatus->Blink();
  const QString linkState = bar->lblLinkState->text();
  const QColor colour = bar->lblLinkState->palette().color(QPalette::WindowText);
  const QString notice =
      QStringLiteral("History server not reachable since 12:05; figures of 12:00");
  view.SetHistoryNotice(notice);
  EXPECT_EQ(bar->lblLinkState->text(), notice);
  // The notice must differ in colour as well as in words, and both have to return to the
  // remembered values when it ends.
  EXPECT_NE(bar->lblLinkState->palette().color(QPalette::WindowText), colour);
  // The lamp's blink and a language switch show the link state again: the notice stays.
  bar->iPortStatus->Blink();
  form.IniUILanguage();
  EXPECT_EQ(bar->lblLinkState->text(), notice);
  view.SetHistoryNotice(QString());
  EXPECT_EQ(bar->lblLinkState->text(), linkState);
  EXPECT_EQ(bar->lblLinkState->palette().color(QPalette::WindowText), colour);
}

// A real DeviceLink and PlantModel share the fixture's state, clock and view, so the labels are
// set by the link's own counting and not by the test. The objects are declared in the order they
// need each other: the plant takes the recording, the link takes the plant.
TEST_F(MainWindowFrameTest, TaskLabelsFollowTheQueuesAsTheLinkCountsThem) {
  Calibration calibration;
  NoRecording recording;
  PlantModel plant(state, clock, form.Ui(), recording);
  DeviceLink link(state, clock, calibration, form.Ui(), plant);
  state.ModemID = QStringLiteral("12345678");
  ToolBar* bar = form.toolBar;
  // Not connected, the idle label does not claim the system is working.
  QTest::qWait(2 * ToolBar::kTaskDelayMs);
  EXPECT_EQ(bar->lblCurTask->text(), QString());
  // Setting the phase directly opens no connection and informs no view, which is why the tool bar
  // is told separately on the next line.
  link.Context().st.phase = LinkPhase::Connected;  // no transport: the frames go nowhere
  bar->SetConnected(true);
  // Retrying or reconnecting is not online.
  bar->SetReconnecting(true);
  EXPECT_EQ(bar->lblLinkState->text(), LangText(state, Txt::Reconnecting));
  bar->SetReconnecting(false);
  EXPECT_EQ(bar->lblLinkState->text(), LangText(state, Txt::StatusOnline).trimmed());
  // A modem that stopped answering is not online either, and nothing is said to be working.
  bar->SetModemLost(QDateTime(QDate(2026, 6, 15), QTime(12, 3, 4)));
  EXPECT_EQ(bar->lblLinkState->text(), "Status: modem not answering since 12:03:04");
  // The wait is twice the label delay, so an empty label means that nothing was scheduled, not
  // that the test looked too early.
  QTest::qWait(2 * ToolBar::kTaskDelayMs);
  EXPECT_EQ(bar->lblCurTask->text(), QString());
  bar->SetModemLost(QDateTime());
  EXPECT_EQ(bar->lblLinkState->text(), LangText(state, Txt::StatusOnline).trimmed());
  // The same command is queued several times in the cases below. Equal commands must be kept and
  // counted one by one: three copies give one sent and two waiting.
  const Command f2(QByteArray::fromHex("F212345678200100"));
  // One tick sends one command, so the waiting number is the queued number less one. With a single
  // command nothing is left after the tick and the labels stay idle; with 2 the wording's "n%"
  // becomes "1". "t%" is replaced by the name of the running task.
  const struct {
    int queued;
    bool busy;
    QString running, waiting;
  } cases[] = {
      {0, false, LangText(state, Txt::WorkingNormally), QString()},
      {1, false, LangText(state, Txt::WorkingNormally), QString()},
      {2, true, LangText(state, Txt::TaskRunning).replace("t%", LangText(state, Txt::TaskPoll)),
       LangText(state, Txt::TasksWaiting).replace("n%", "1")},
      {3, true, LangText(state, Txt::TaskRunning).replace("t%", LangText(state, Txt::TaskPoll)),
       LangText(state, Txt::TasksWaiting).replace("n%", "2")},
  };
  for (const auto& c : cases) {
    // Each case ticks only once, so the cases with 2 and 3 commands leave some queued; they must
    // go before the next count.
    link.ClearCommandQueues();
    for (int k = 0; k < c.queued; ++k) link.EnqueueCommand(QueueId::Poll, f2);
    link.ExecutorTick();                      // the head goes out; the labels count the queues
    QTest::qWait(2 * ToolBar::kTaskDelayMs);  // the labels follow a moment later
    EXPECT_EQ(bar->lblCurTask->text(), c.running) << c.queued;
    EXPECT_EQ(bar->lblAllTask->text(), c.waiting) << c.queued;
    // The task label has one place when idle and another when busy, and the animation must be both
    // visible and running only in the busy case.
    EXPECT_EQ(bar->lblCurTask->pos(), c.busy ? ToolBar::kBusyPlace : ToolBar::kIdlePlace)
        << c.queued;
    EXPECT_EQ(bar->imgDoing->isVisible(), c.busy) << c.queued;
    EXPECT_EQ(bar->imgDoing->isRunning(), c.busy) << c.queued;
  }
  link.ClearCommandQueues();
}

TEST_F(MainWindowFrameTest, PatrolButtonAndSystemMenuReachTheLink) {
  // Drops what was recorded while the form was set up, so the list below can be compared exactly,
  // order included.
  actions.calls.clear();
  form.toolBar->btnSystemPatrol->click();
  form.toolBar->menuConnect->trigger();
  form.toolBar->menuDisconnect->trigger();
  EXPECT_EQ(actions.calls, (QStringList{"patrolButton", "menuConnect", "menuDisconnect"}));
  form.Ui().connection.SetPatrolButton(LangText(state, Txt::AutoPatrol));
  EXPECT_EQ(form.toolBar->btnSystemPatrol->text(), LangText(state, Txt::AutoPatrol));
  // No service mailbox configured: the entry cannot be chosen.
  EXPECT_FALSE(form.toolBar->menuEmailUs->isEnabled());
  // QMenu::actions() returns separators too, so the six entries include them; index 2 is the third
  // place in the menu.
  const QList<QAction*> entries = form.toolBar->SystemPopMenu->actions();
  ASSERT_EQ(entries.size(), 6);
  EXPECT_TRUE(entries[2]->isSeparator());
}

// Builds its own form for each case, because the configuration is handed over in the constructor
// and the fixture's form has none from disk.
TEST(MainWindowMail, EmailToUsIsOfferedOnlyWithAServiceMailbox) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A value of blanks counts the same as no mailbox. The null value means that the key is not
  // written at all.
  const struct {
    const char* value;
    bool enabled;
  } cases[] = {{"service@example.com", true}, {"  ", false}, {nullptr, false}};
  for (const auto& c : cases) {
    SharedState state;
    const QString cfgFile = dir.filePath(QStringLiteral("qzmsys.cfg"));
    // QSettings adds to a file that already exists, so without the removal the address from the
    // first case would still be there in the third.
    QFile::remove(cfgFile);
    {
      // The block ends the QSettings object's life, and its destructor writes the file; only then
      // can ReadStationConfig find the values.
      QSettings cfg(cfgFile, QSettings::IniFormat);
      cfg.setValue(QStringLiteral("System/SystemLanguage"), 1);
      if (c.value)
        cfg.setValue(QStringLiteral("System/ServiceEmail"), QString::fromLatin1(c.value));
    }
    FakeActions actions;
    Clock clock;
    FrameTestForm form(state, ReadStationConfig(dir.path()), actions, clock, PlainPower());
    EXPECT_EQ(form.toolBar->menuEmailUs->isEnabled(), c.enabled) << (c.value ? c.value : "none");
  }
}

// The panel is shown through the connection view. While it is up the form's body is disabled, so
// nothing beneath it can be used, and hiding it must undo that and stop the animation.
TEST_F(MainWindowFrameTest, ConnectingPanelCentresAndCoversTheWindow) {
  ConnectingPanel* panel = form.pnlConnecting;
  form.Ui().connection.ShowConnectingPanel(true);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(form.body()->isEnabled());
  EXPECT_TRUE(panel->imgConnecting->isRunning());
  // Worked out from the panel's current size, so a change to its contents does not break the test.
  EXPECT_EQ(panel->x(), (form.width() - panel->width()) / 2);
  EXPECT_EQ(panel->y(), (form.height() - panel->height()) / 2);
  form.resize(1300, 800);  // re-centred on resize
  EXPECT_EQ(panel->x(), (1300 - panel->width()) / 2);
  EXPECT_EQ(panel->y(), (800 - panel->height()) / 2);
  form.Ui().connection.ShowConnectingPanel(false);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(form.body()->isEnabled());
  EXPECT_FALSE(panel->imgConnecting->isRunning());

  // At the edge: centred only when the window is at least 3 pixels larger.
  const struct {
    // The offset is half the difference, rounded down, but 0 for a difference below 3: 302 and 300
    // give 0, 303 gives 3 / 2 = 1, and 1000 and 360 give 320. An inner size larger than the outer
    // one gives 0, not a negative place.
    int outer, inner, offset;
  } edges[] = {{300, 300, 0}, {301, 300, 0}, {302, 300, 0},   {303, 300, 1},
               {304, 300, 2}, {200, 300, 0}, {1000, 360, 320}};
  for (const auto& e : edges) EXPECT_EQ(CentredOffset(e.outer, e.inner), e.offset) << e.outer;
}

// Entering the grid clears a hover or pressed look left on the minimise and maximise buttons. The
// close button is not part of that reset and must keep its look.
TEST_F(MainWindowFrameTest, MovingOverTheGridResetsMinimiseAndMaximisePictures) {
  form.imgMin->setLook(CaptionButton::Look::Hover);
  form.imgMax->setLook(CaptionButton::Look::Pressed);
  form.imgClose->setLook(CaptionButton::Look::Hover);
  // Sent to the viewport, since that is the widget of a scrolling view which receives the mouse.
  QTest::mouseMove(form.DetailList->viewport(), QPoint(20, 20));
  EXPECT_EQ(form.imgMin->look(), CaptionButton::Look::Normal);
  EXPECT_EQ(form.imgMax->look(), CaptionButton::Look::Normal);
  EXPECT_EQ(form.imgClose->look(), CaptionButton::Look::Hover);
}

TEST_F(MainWindowFrameTest, TabStripClicksAreReported) {
  int clicks = 0;
  QObject::connect(&form, &TMainForm::tabStripClicked, [&] { ++clicks; });
  const QList<QTabWidget*> strips = form.findChildren<QTabWidget*>();
  // Guards the loop below: with few or no strips found, the count comparison would pass without
  // proving much.
  ASSERT_GE(strips.size(), 5);
  // Emits the signal directly on every strip in the form, nested ones included. Equal counts mean
  // that none was left unconnected and none connected twice.
  for (QTabWidget* t : strips) emit t->tabBarClicked(0);
  EXPECT_EQ(clicks, strips.size());
}

// Reads a caption without knowing the control's class: a tab widget is asked for the given tab's
// text, while labels, buttons and menu actions share the "text" property. An object without that
// property gives an empty string, which then fails the comparison.
QString CaptionOf(QObject* o, int tab) {
  if (auto* pages = qobject_cast<QTabWidget*>(o)) return pages->tabText(tab);
  return o->property("text").toString();
}

// Every control of the table gets its wording with its suffix, in each language; the ones
// still missing belong to parts of the window that are not built yet.
TEST_F(MainWindowFrameTest, CaptionTableSetsEveryControlInEachLanguage) {
  ASSERT_EQ(MainCaptionTable().size(), 106u);
  QString dayAxis;
  // This entry has no object to be found by name, so its wording is delivered through a registered
  // function, and the test keeps the last text it received.
  form.RegisterCaption(QStringLiteral("ChartDayLeftAxis"), [&](const QString& t) { dayAxis = t; });
  const QStringList notBuiltYet = {"Label14",
                                   "btnGetDayChart",
                                   "Button3",
                                   "btnPowerSchedule",
                                   "btnConnectToModem",
                                   "MenuItem4",
                                   "MenuItem5",
                                   "DCCurrentChart1",
                                   "ACVoltageChart1",
                                   "ACCurrentChart1",
                                   "ChartDayBottomAxis",
                                   "ChartMonthLeftAxis",
                                   "ChartMonthBottomAxis",
                                   "Label44",
                                   "Label42"};
  for (int language : {1, 2, 3}) {
    state.iLanguage = language;
    form.IniUILanguage();
    int checked = 0;
    for (const CaptionEntry& e : MainCaptionTable()) {
      const QString name = QString::fromLatin1(e.name);
      const QString expected = LangText(state, e.text) + QString::fromLatin1(e.suffix);
      const QList<QObject*> found = form.findChildren<QObject*>(name);
      // An entry without a control is accepted only if it is listed as not built. ChartDayLeftAxis
      // is let through and checked by its registered function after the loop.
      if (found.isEmpty() && name != "ChartDayLeftAxis") {
        EXPECT_TRUE(notBuiltYet.contains(name)) << e.name;
        continue;
      }
      // Works the other way round: once a listed control exists this fails, so the list has to
      // shrink as the window grows.
      EXPECT_FALSE(notBuiltYet.contains(name)) << e.name << " is built now";
      // Several objects may carry the same name, and each of them must have the wording.
      for (QObject* o : found) EXPECT_EQ(CaptionOf(o, e.tab), expected) << e.name << language;
      ++checked;
    }
    // Keeps the loop from passing by skipping: with 15 names in the list, at least 90 entries must
    // have been compared.
    EXPECT_GE(checked, 105 - notBuiltYet.size());
    EXPECT_EQ(dayAxis, LangText(state, Txt::OutputPower) + "  W");
  }
  // Back to English, because the checks below compare with fixed English wording, keyboard marks
  // included.
  state.iLanguage = 1;
  form.IniUILanguage();
  EXPECT_EQ(form.settings->btnSaveTitle->text(), QStringLiteral("Save(&S):"));
  EXPECT_EQ(form.toolBar->menuExit->text(), QStringLiteral("Exit(&X)"));
  EXPECT_TRUE(
      LangText(state, Txt::SilentCountLead).isEmpty());  // the fault tab starts with the count
}

// Collects the headers from left to right, so comparing lists checks number, order and wording at
// once. Every column must have a header item, as a column without one returns null here.
QStringList HeaderTexts(const QTableWidget* table) {
  QStringList texts;
  for (int c = 0; c < table->columnCount(); ++c) texts << table->horizontalHeaderItem(c)->text();
  return texts;
}

// The words Qt or the layout would leave behind at a switch: the lists' column headers, the
// buttons of the station's boxes and the not-connected notice, which takes the room of its new
// wording.
TEST_F(MainWindowFrameTest, LanguageSwitchReachesHeadersBoxButtonsAndTheNotice) {
  form.FormFirstShow();
  form.MainPageFrame->setCurrentIndex(1);  // the group log and its notice are in view
  // The first step leaves English, and English is then reached once from each of the other two, so
  // wording left over from either would show.
  for (int language : {2, 1, 3, 1}) {
    SCOPED_TRACE(language);
    state.iLanguage = language;
    form.IniUILanguage();
    // Reads the language from the state at each call, so it always gives the wording of the
    // current round.
    const auto T = [&](int n) { return LangText(state, n); };
    EXPECT_EQ(HeaderTexts(form.faults->FaultList),
              (QStringList{T(Txt::RowNumber), T(Txt::Model), T(Txt::Id)}));
    EXPECT_EQ(HeaderTexts(form.inverterList->InverterIDList),
              (QStringList{T(Txt::RowNumber), T(Txt::Model), T(Txt::Patrolling), T(Txt::Id),
                           T(Txt::InverterGroup)}));
    // The patrol column shows its "Yes" and "No" in the language; the save still reads them.
    auto* words = qobject_cast<QStyledItemDelegate*>(
        form.inverterList->InverterIDList->itemDelegateForColumn(InverterListPage::kColPatrol));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->displayText(QStringLiteral("Yes"), QLocale()), T(Txt::Yes));
    EXPECT_EQ(words->displayText(QStringLiteral("No"), QLocale()), T(Txt::No));

    QWidget* notice = form.redtGroup->NotConnectedPanel();
    auto* label = notice->findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_EQ(label->text(), T(Txt::NotConnected));
    // Lets pending layout work run first; before that the label could still have the width of the
    // previous language's wording.
    QApplication::processEvents();
    // A label at least as wide as its size hint does not cut off the new wording.
    EXPECT_GE(label->width(), label->sizeHint().width());
    // One pixel is allowed because halving odd widths rounds.
    EXPECT_LE(std::abs(notice->geometry().center().x() - form.redtGroup->width() / 2), 1);

    // The real boxes of the window, answered as soon as they are up.
    QStringList buttons;
    // Has to be queued before the box opens: the call below blocks in the box's own event loop,
    // and that loop is where this runs, finds the box and clicks it away.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      box->button(box->buttons().size() == 1 ? QMessageBox::Ok : QMessageBox::No)->click();
    });
    EXPECT_FALSE(form.TMainForm::AskYesNo(QStringLiteral("?"), QStringLiteral("?"), true));
    // The order of buttons in a box depends on the platform's style, so both lists are sorted
    // before they are compared.
    buttons.sort();
    QStringList yesNo{T(Txt::Yes), T(Txt::No)};
    yesNo.sort();
    EXPECT_EQ(buttons, yesNo);
    buttons.clear();
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      box->button(QMessageBox::Ok)->click();
    });
    form.TMainForm::ShowBox(QStringLiteral("!"), QStringLiteral("!"), BoxIcon::Information);
    EXPECT_EQ(buttons, QStringList{T(Txt::Ok)});
  }
}

// Choosing entry 0 leaves the language to be worked out from the user's system. What is saved must
// be the resulting number, and the state, the combo box and the visible captions must follow at
// once.
TEST_F(MainWindowFrameTest, SavingSystemStoresTheResolvedLanguage) {
  form.settings->SetPortList({QStringLiteral("ttyS0")});
  form.settings->cmbPortList->setCurrentIndex(0);
  form.settings->cmbLanguage->setCurrentIndex(0);
  form.settings->btnSaveTitleClick();
  // Worked out here the same way instead of being fixed, so the test holds on a machine with any
  // system language.
  const int resolved = ResolveLanguage(UserLanguageID());
  ASSERT_FALSE(actions.savedSettings.empty());
  EXPECT_EQ(actions.savedSettings.back().Language, resolved);
  EXPECT_EQ(state.iLanguage, resolved);
  EXPECT_EQ(form.settings->cmbLanguage->currentIndex(), resolved);
  EXPECT_EQ(form.MainPageFrame->tabText(0), LangText(state, Txt::MainPage));
}

// Goes through both steps, from locale to language id and from id to the program's language
// number. Only zh_CN gives 2 here, the other Chinese territories give 3, and a language without
// its own wording, such as German, falls back to 1.
TEST(LanguageOfLocale, ChineseTerritoriesAndOthers) {
  const struct {
    const char* locale;
    int language;
  } cases[] = {{"zh_TW", 3}, {"zh_HK", 3}, {"zh_MO", 3}, {"zh_SG", 3},
               {"zh_CN", 2}, {"de_DE", 1}, {"en_US", 1}};
  for (const auto& c : cases)
    EXPECT_EQ(ResolveLanguage(LanguageIdOf(QLocale(c.locale))), c.language) << c.locale;
}

}  // namespace
}  // namespace qzm::test
