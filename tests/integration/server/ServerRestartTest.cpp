// The server stops and starts again under a station and a viewer: the connections made before
// are broken (Qt still holds them open). The viewer's look attaches afresh and reads, says
// while it cannot, and reads everything again once it can; the station records again.

#include <QDir>
#include <QLabel>
#include <QTest>

#include "ServerStation.h"
#include "ViewerWindow.h"
#include "app/ViewerRefresh.h"
#include "core/CalibratedPower.h"
#include "core/Calibration.h"
#include "core/Texts.h"
#include "station/Station.h"
#include "storage/RecordedCycleWatch.h"
#include "ui/main/LogPane.h"
#include "ui/main/PortLamp.h"
#include "ui/main/TMainForm.h"
#include "ui/main/ToolBar.h"

namespace qzm::test {
namespace {

class ServerRestart : public ServerRecording {
 protected:
  void SetUp() override {
    ServerRecording::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    PrepareServer();
    station = std::make_unique<Stack>(home_.path(), clock, false);
    ASSERT_TRUE(station->settings->LoadSettings()) << station->settings->LastError.toStdString();
    SetUpSmallPlant(station->state);
    ASSERT_TRUE(station->settings->SaveInverterList());
    RecordCycle(*station, 10, 0);
    QString error;
    ASSERT_TRUE(BuildInstallation(viewerHome.path(), &error)) << error.toStdString();
    UseServer(viewerHome.path(), kViewer, kViewerPassword);
    viewer = std::make_unique<Stack>(viewerHome.path(), clock, true);
    ASSERT_TRUE(viewer->settings->LoadSettings()) << viewer->settings->LastError.toStdString();
  }
  void TearDown() override {
    // The server runs for the next test whatever this one did to it.
    if (!serverUp_) {
      QString error;
      EXPECT_TRUE(Server().Restart(&error)) << error.toStdString();
    }
    viewer.reset();
    station.reset();
  }

  void StopServer() {
    Server().Stop();
    serverUp_ = false;
  }
  void StartServer() {
    QString error;
    ASSERT_TRUE(Server().Restart(&error)) << error.toStdString();
    serverUp_ = true;
  }

  int Rows(const char* sql) { return ServerRows("2026.fdb", sql)[0][0].toInt(); }

  int RedLines(const RecordingUi& ui, const QString& part) const {
    int n = 0;
    for (const RecordingUi::Line& line : ui.log)
      if (line.colour == LogColour::Red && line.text.contains(part)) ++n;
    return n;
  }

  QTemporaryDir viewerHome;
  std::unique_ptr<Stack> station;
  std::unique_ptr<Stack> viewer;
  bool serverUp_ = true;
};

TEST_F(ServerRestart, ViewerLookAttachesAfreshAfterARestartAndSaysWhyWhileTheServerIsDown) {
  RecordedCycleWatch watch(viewer->state, clock, *viewer->dm);
  EXPECT_FALSE(watch.Poll());
  EXPECT_EQ(watch.Newest(), QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
  ASSERT_TRUE(viewer->dm->DetailCon.isOpen());

  // Restarted between two looks: the connection seems open, the look attaches again at once.
  StartServer();
  EXPECT_TRUE(viewer->dm->DetailCon.isOpen()) << "Qt does not notice";
  EXPECT_FALSE(watch.Poll()) << watch.LastError.toStdString();
  EXPECT_FALSE(watch.Failing()) << watch.LastError.toStdString();
  EXPECT_EQ(watch.Newest(), QDateTime(QDate(2026, 6, 15), QTime(10, 0)));

  // Down: every look fails, names the server and lets the connection go.
  StopServer();
  EXPECT_FALSE(watch.Poll());
  EXPECT_TRUE(watch.Failing());
  EXPECT_TRUE(watch.LastError.contains(Server().Server())) << watch.LastError.toStdString();
  EXPECT_TRUE(watch.LastError.contains("cannot be reached")) << watch.LastError.toStdString();
  EXPECT_FALSE(viewer->dm->DetailCon.isOpen());
  EXPECT_FALSE(watch.Poll());
  EXPECT_TRUE(watch.Failing());

  // Up again: the first look that reads asks for everything to be read again, even with no
  // new cycle; the next one does not.
  StartServer();
  EXPECT_TRUE(watch.Poll()) << watch.LastError.toStdString();
  EXPECT_FALSE(watch.Failing());
  EXPECT_FALSE(watch.Poll());
}

TEST_F(ServerRestart, StationRecordsAgainAfterARestart) {
  ASSERT_EQ(Rows("SELECT COUNT(*) FROM TOTALPOWER"), 1);
  StartServer();
  // The first save on the broken connection fails (in red) and lets it go; the save after it
  // attaches afresh.
  RecordCycle(*station, 10, 5);
  EXPECT_LE(RedLines(station->ui, LangText(station->state, Txt::DetailSaveFailed)), 1);
  RecordCycle(*station, 10, 10);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM DETAILHISTORY WHERE MIDATE = '2026-06-15 10:10'"), 3);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM TOTALPOWER WHERE MIDATE = '2026-06-15 10:10'"), 1);
}

TEST_F(ServerRestart, ViewerSaysWhileItCannotReadAndReadsEverythingAgainAfterwards) {
  int refreshes = 0;
  RecordingUi& ui = viewer->ui;
  ViewerRefresh refresh(viewer->state, clock, *viewer->dm, ui, ui, [&] {
    ++refreshes;
    return viewer->settings->LoadSettings();
  });
  refresh.Poll();  // takes note of the 10:00 cycle the viewer has read
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(ui.notices.isEmpty());

  StopServer();
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(10, 7)));
  refresh.Poll();
  EXPECT_EQ(refreshes, 0) << "nothing is read while nothing can be";
  ASSERT_EQ(ui.notices.size(), 1);
  EXPECT_EQ(ui.notices.last(), "History server not reachable since 10:07; figures of 10:00");
  EXPECT_EQ(refresh.UnreadableSince(), clock.now());
  const QString outage = "The history on " + Server().Server() + " cannot be read since 10:07";
  EXPECT_EQ(RedLines(ui, outage), 1);
  EXPECT_EQ(RedLines(ui, "the figures shown are those of 10:00"), 1);
  EXPECT_EQ(RedLines(ui, "cannot be reached"), 1) << "the reason is named";

  // Looks go on; the notice keeps since when, the log has no second line for the outage.
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(10, 8)));
  refresh.Poll();
  EXPECT_EQ(ui.notices.last(), "History server not reachable since 10:07; figures of 10:00");
  EXPECT_EQ(RedLines(ui, "cannot be read since"), 1);

  // Back: everything is read again at once (no new cycle needed), the notice goes.
  StartServer();
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(10, 9)));
  refresh.Poll();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(ui.notices.last(), QString());
  EXPECT_FALSE(refresh.UnreadableSince().isValid());
  ASSERT_FALSE(ui.log.empty());
  EXPECT_EQ(ui.log.back().colour, LogColour::Green);
  EXPECT_EQ(ui.log.back().text,
            "The history on " + Server().Server() + " can be read again: everything is read anew.");
  refresh.Poll();
  EXPECT_EQ(refreshes, 1) << "nothing new since";

  // The station's next cycle (its own connection attaches afresh too) is read as ever.
  RecordCycle(*station, 10, 10);
  RecordCycle(*station, 10, 15);
  refresh.Poll();
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(refresh.FiguresOf(), QDateTime(QDate(2026, 6, 15), QTime(10, 15)));
  Stack started(viewerHome.path(), clock, true);  // a viewer started now
  ASSERT_TRUE(started.settings->LoadSettings()) << started.settings->LastError.toStdString();
  EXPECT_GT(viewer->state.PlantKwhDay, 0);
  EXPECT_NEAR(viewer->state.PlantKwhDay, started.state.PlantKwhDay, 1e-9);
}

TEST_F(ServerRestart, ViewerWindowSaysInItsToolBarWhileItCannotReadAndOfWhenItsFiguresAre) {
  ViewerWindow viewer(viewerHome.path(), clock.now());
  ASSERT_TRUE(viewer.loaded);
  SharedState& state = viewer.state;
  Clock& viewerClock = viewer.clock;
  Station& services = *viewer.services;
  TMainForm& window = *viewer.window;
  ASSERT_FALSE(window.StartFailed());
  const StationUi screen = window.Ui();
  int refreshes = 0;
  ViewerRefresh refresh(state, viewerClock, services.dataModule(), screen.log, screen.connection,
                        [&] {
                          ++refreshes;
                          return window.RefreshFromStation();
                        });
  refresh.Poll();
  QLabel* linkState = window.toolBar->lblLinkState;
  const QString normal = linkState->text();
  const QColor normalColour = linkState->palette().color(QPalette::WindowText);
  const auto logHas = [&](const QString& part) {
    return window.MemoStatus->toPlainText().count(part);
  };

  StopServer();
  viewerClock.set(QDateTime(QDate(2026, 6, 15), QTime(10, 7)));
  refresh.Poll();
  const QString notice =
      QStringLiteral("History server not reachable since 10:07; figures of 10:00");
  EXPECT_EQ(linkState->text(), notice);
  EXPECT_NE(linkState->palette().color(QPalette::WindowText), normalColour);
  window.toolBar->iPortStatus->Blink();  // the blink shows the link state again: still the notice
  EXPECT_EQ(linkState->text(), notice);
  EXPECT_EQ(logHas("cannot be read since 10:07: the figures shown are those of 10:00"), 1);
  viewerClock.set(QDateTime(QDate(2026, 6, 15), QTime(10, 8)));
  refresh.Poll();
  EXPECT_EQ(linkState->text(), notice);
  EXPECT_EQ(logHas("cannot be read since"), 1);
  EXPECT_EQ(refreshes, 0);

  // Back: the window reads everything again and the tool bar shows its link state.
  StartServer();
  RecordCycle(*station, 10, 10);
  viewerClock.set(QDateTime(QDate(2026, 6, 15), QTime(10, 11)));
  refresh.Poll();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(linkState->text(), normal);
  EXPECT_EQ(linkState->palette().color(QPalette::WindowText), normalColour);
  EXPECT_EQ(logHas("can be read again"), 1);
  Stack started(viewerHome.path(), clock, true);  // a viewer started now
  ASSERT_TRUE(started.settings->LoadSettings()) << started.settings->LastError.toStdString();
  EXPECT_NEAR(state.PlantKwhDay, started.state.PlantKwhDay, 1e-9);

  // In the viewer's language.
  state.iLanguage = 2;
  StopServer();
  viewerClock.set(QDateTime(QDate(2026, 6, 16), QTime(8, 0)));
  refresh.Poll();
  EXPECT_EQ(linkState->text(),
            QStringLiteral("历史数据服务器自 08:00 起无法访问；显示的是 06-15 10:10 的数据"));
}

}  // namespace
}  // namespace qzm::test
