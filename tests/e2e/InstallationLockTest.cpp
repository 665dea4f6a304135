// One station per installation, whatever else differs: the service (its own temporary folder
// and its own lock folder of the database engine) holds its installation against a second
// station, headless or the desktop one, while a station on another installation runs beside it
// with the same temporary and lock folders.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

#include "StationProcess.h"
#include "VirtualDisplay.h"
#include "storage/EmbeddedEngine.h"

namespace qzm::test {
namespace {

const QString kSetupFirst = QStringLiteral("Please setup Modem ID or Port name first!");

struct LockCase {
  const char* name;
  bool sameHome;  // the second station on the service's installation, else on its own
  bool window;    // the second station is the desktop one (on a virtual display)
};
void PrintTo(const LockCase& c, std::ostream* os) {
  *os << c.name;
}

class InstallationLock : public ::testing::TestWithParam<LockCase> {
 protected:
  static void SetUpTestSuite() { PrepareEmbeddedEngine(); }

  static void MakeInstallation(const QString& home) {
    QProcess mk;
    mk.start(QStringLiteral(MKINSTALL_PATH), {home});
    ASSERT_TRUE(mk.waitForFinished(120000));
    ASSERT_EQ(mk.exitCode(), 0) << mk.readAllStandardError().toStdString();
  }

  QTemporaryDir dir_;
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
};

TEST_P(InstallationLock, HoldsPerInstallation) {
  const LockCase c = GetParam();
  std::unique_ptr<VirtualDisplay> display;
  if (c.window) {
    display = std::make_unique<VirtualDisplay>(1024, 768);
    if (display->Name().isEmpty()) GTEST_SKIP() << "Xvfb or xdotool missing";
  }
  for (const char* folder : {"service-tmp", "service-lock", "desktop-tmp"})
    ASSERT_TRUE(QDir().mkpath(path(folder)));
  MakeInstallation(path("service-home"));
  const QString otherHome = c.sameHome ? path("service-home") : path("desktop-home");
  if (!c.sameHome) MakeInstallation(otherHome);

  // As the service unit starts it.
  QProcessEnvironment service;
  service.insert(QStringLiteral("FIREBIRD_LOCK"), path("service-lock"));
  StationProcess first(path("service-home"), path("service-tmp"), {}, {}, service);
  ASSERT_TRUE(first.WaitForLine(kSetupFirst, 60000)) << first.Errors().toStdString();

  StationProcess second(otherHome, path("desktop-tmp"), {}, display ? display->Name() : QString());
  ASSERT_TRUE(second.Started());
  if (c.sameHome) {
    // The second station says so and ends; the desktop one says it in a box and ends once the
    // box is closed (Return on its button).
    const QDeadlineTimer deadline(60000);
    while (!second.WaitForEnd(display ? 1000 : 60000) && !deadline.hasExpired())
      if (display) display->Do({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(second.WaitForEnd(0)) << "still running on a held installation";
    EXPECT_FALSE(second.Crashed());
    EXPECT_EQ(second.ExitCode(), 3);
    if (!display) {
      const QString said = second.Lines().join('\n') + second.Errors();
      EXPECT_TRUE(said.contains(QStringLiteral("already running"))) << said.toStdString();
    }
  } else {
    // Side by side: the second one starts up and runs until it is asked to end.
    if (!display) {
      ASSERT_TRUE(second.WaitForLine(kSetupFirst, 60000)) << second.Errors().toStdString();
    } else {
      EXPECT_FALSE(second.WaitForEnd(5000)) << second.Errors().toStdString();
    }
    ASSERT_TRUE(second.Terminate());
    EXPECT_FALSE(second.Crashed());
    EXPECT_EQ(second.ExitCode(), 0) << second.Errors().toStdString();
  }

  // The service ran on undisturbed all along.
  ASSERT_TRUE(first.Terminate());
  EXPECT_FALSE(first.Crashed());
  EXPECT_EQ(first.ExitCode(), 0) << first.Errors().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stations, InstallationLock,
                         ::testing::Values(LockCase{"HeadlessOnTheServiceHome", true, false},
                                           LockCase{"DesktopOnTheServiceHome", true, true},
                                           LockCase{"HeadlessOnItsOwnHome", false, false},
                                           LockCase{"DesktopOnItsOwnHome", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qzm::test
