// The end a logout or shutdown asks for: SIGTERM ends the real station within a few seconds,
// with its exit saves and without a question, in window mode right after a settings save
// (whose success box is still open) and in headless mode, and at any moment of the start-up.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include "StationProcess.h"
#include "VirtualDisplay.h"
#include "storage/EmbeddedEngine.h"
#include "support/DatabaseProbe.h"
#include "support/SimProcess.h"

namespace qzm::test {
namespace {

// The demo plant's 24 inverters.
const QString kInverters = QStringLiteral(
    "2001,2002,3003,3004,4A01,4A02,5B03,5B04,6C01,6C02,7D03,7D04,8E01,8E02,9F03,9F04,A101,A102,"
    "B203,B204,C301,C302,D403,D404");

struct ExitCase {
  const char* name;
  bool window;
};
void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << c.name;
}

class StationExit : public ::testing::TestWithParam<ExitCase> {
 protected:
  static void SetUpTestSuite() { PrepareEmbeddedEngine(); }

  void MakeInstallation(const QStringList& plant) {
    QProcess mk;
    mk.start(QStringLiteral(MKINSTALL_PATH), QStringList{home_} + plant);
    ASSERT_TRUE(mk.waitForFinished(120000));
    ASSERT_EQ(mk.exitCode(), 0) << mk.readAllStandardError().toStdString();
  }

  QTemporaryDir dir_;
  QString home_ = dir_.filePath(QStringLiteral("home"));
  QString tmp_ = dir_.filePath(QStringLiteral("tmp"));
};

TEST_P(StationExit, SigtermEndsWithTheExitSavesWithinSeconds) {
  ASSERT_TRUE(QDir().mkpath(tmp_));
  std::unique_ptr<VirtualDisplay> display;
  if (GetParam().window) {
    display = std::make_unique<VirtualDisplay>(1280, 800);
    if (display->Name().isEmpty()) GTEST_SKIP() << "Xvfb or xdotool missing";
  }
  const quint16 simPort = SimProcess::FreeUdpPort();
  const quint16 stationPort = SimProcess::FreeUdpPort();
  MakeInstallation({});
  SimProcess sim({QStringLiteral("--home"), home_, QStringLiteral("--modem-id"),
                  QStringLiteral("12345678"), QStringLiteral("--inverters"), kInverters,
                  QStringLiteral("--transport"), QStringLiteral("udp"),
                  QStringLiteral("--listen-port"), QString::number(simPort),
                  QStringLiteral("--reply-port"), QString::number(stationPort)});
  ASSERT_TRUE(sim.IsReady()) << sim.Error().toStdString();
  MakeInstallation(
      {QStringLiteral("--modem-id"), QStringLiteral("12345678"), QStringLiteral("--protocol"),
       QStringLiteral("udp"), QStringLiteral("--host-ip"), QStringLiteral("127.0.0.1"),
       QStringLiteral("--host-port"), QString::number(simPort), QStringLiteral("--local-port"),
       QString::number(stationPort), QStringLiteral("--hours"), QStringLiteral("1-24"),
       QStringLiteral("--inverters"), kInverters});

  // Noon on the station's clock, whatever the hour of the run: its operating hours start at
  // 1 o'clock, and it patrols only within them.
  const QDateTime started(QDate(2026, 6, 15), QTime(12, 0));
  StationProcess station(home_, tmp_, started.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                         display ? display->Name() : QString());
  ASSERT_TRUE(station.Started());
  // Connected and patrolling: the modem test and a round of status commands went out.
  ASSERT_TRUE(sim.WaitForFrames(30, 60000)) << station.Errors().toStdString();

  if (display) {
    // The operator saves the settings page as it stands: the setup tab, then Save (Alt+S).
    // Its success box stays open while the system asks the station to end.
    ASSERT_TRUE(display->Do({QStringLiteral("mousemove"), QStringLiteral("900"),
                             QStringLiteral("700"), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(display->Do({QStringLiteral("key"), QStringLiteral("ctrl+Tab")}));
    QThread::msleep(500);
    ASSERT_TRUE(display->Do({QStringLiteral("key"), QStringLiteral("alt+s")}));
    QThread::msleep(4000);
  }

  ASSERT_TRUE(station.Terminate(5000)) << "still running 5 s after SIGTERM";
  EXPECT_FALSE(station.Crashed());
  EXPECT_EQ(station.ExitCode(), 0);

  // The exit saves ran: the status list was written just now.
  const auto list = QueryRows(QDir(home_).filePath(QStringLiteral("SysData/QZMSYSTEM.FDB")),
                              QStringLiteral("SELECT MIID, MIDATE FROM DETAILLIST ORDER BY MIID"));
  ASSERT_EQ(list.size(), 24u);
  for (const QVariantList& row : list)
    EXPECT_GE(row[1].toDateTime(), started) << row[0].toString().toStdString();
  if (display) {
    // The settings save went through before the signal (the generic edition's company name).
    const auto info = QueryRows(QDir(home_).filePath(QStringLiteral("SysData/QZMSYSTEM.FDB")),
                                QStringLiteral("SELECT COMPANYNAME FROM SYSTEMINFO"));
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0][0].toString().trimmed(), QStringLiteral("Solar Energy System For ZEL"));
  }
}

// A stop at any moment of the start-up is a stop, never a failed start nor a station left
// running: the database engine's own signal handling must not get the request while it makes
// its first attachment, and a request served while the start-up lets events through ends the
// station even though its event loop has not run yet.
TEST_P(StationExit, SigtermDuringTheStartUpEndsTheStation) {
  ASSERT_TRUE(QDir().mkpath(tmp_));
  std::unique_ptr<VirtualDisplay> display;
  if (GetParam().window) {
    display = std::make_unique<VirtualDisplay>(1280, 800);
    if (display->Name().isEmpty()) GTEST_SKIP() << "Xvfb or xdotool missing";
  }
  MakeInstallation({});
  for (int delayMs = 0; delayMs <= 600; delayMs += 40) {
    StationProcess station(home_, tmp_, {}, display ? display->Name() : QString());
    ASSERT_TRUE(station.Started());
    QThread::msleep(static_cast<unsigned long>(delayMs));
    ASSERT_TRUE(station.Terminate(10000))
        << "still running 10 s after SIGTERM at " << delayMs << " ms";
    const QString said = station.Lines().join(QLatin1Char('\n'));
    // Killed by the signal itself (before the station took it over) ends nothing half-done.
    if (station.Crashed()) continue;
    EXPECT_EQ(station.ExitCode(), 0) << "after " << delayMs << " ms:\n" << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("ERROR"))) << said.toStdString();
  }
}

// A station cut off while it made its lock leaves the file without its details: the next start
// takes it over, where it would otherwise say forever that a station is already running.
TEST_F(StationExit, LockLeftUnwrittenIsTakenOver) {
  ASSERT_TRUE(QDir().mkpath(tmp_));
  MakeInstallation({});
  const QString lock = QDir(home_).filePath(QStringLiteral("QZMMainMenu44.lock"));
  QFile file(lock);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                               QFileDevice::FileModificationTime));
  file.close();
  StationProcess station(home_, tmp_);
  ASSERT_TRUE(station.Started());
  EXPECT_FALSE(station.WaitForEnd(3000)) << station.Lines().join('\n').toStdString();
  ASSERT_TRUE(station.Terminate(10000));
  EXPECT_EQ(station.ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, StationExit,
                         ::testing::Values(ExitCase{"Window", true},
                                           ExitCase{"Headless", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qzm::test
