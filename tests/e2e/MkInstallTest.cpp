// The installation builder on the command line: a plant the station would refuse or repair is
// refused before anything is written (a folder it would have made is not left behind, an
// installation keeps what it stored), an installation a running station holds is left alone,
// and the builder's engine locks are its own.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

#include "StationProcess.h"
#include "ToolRun.h"
#include "storage/EmbeddedEngine.h"
#include "support/DatabaseProbe.h"
#include "support/QtPrinters.h"

namespace qzm::test {
namespace {

const QString kSettings = QStringLiteral(
    "SELECT MODEMID, PROTOCOL, HOSTIP, HOSTPORT, LOCALHOSTPORT, MODEMPORT, MAXINVERTERNUM, "
    "INVERTERIDLIST FROM SYSTEMINFO");
const QString kList = QStringLiteral("SELECT MIID FROM DETAILLIST ORDER BY MIID");

QStringList Plant(const QStringList& more) {
  return QStringList{"--modem-id", "12345678", "--hours", "6-20"} + more;
}

const QStringList kUdp = {"--protocol",  "udp",  "--host-ip",    "127.0.0.1",
                          "--host-port", "4001", "--local-port", "4002"};

class MkInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareEmbeddedEngine(); }
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  static ToolRun Mk(const QString& home, const QStringList& options) {
    return RunTool(QStringLiteral(MKINSTALL_PATH), QStringList{home} + options);
  }
  static std::vector<QVariantList> Stored(const QString& home, const QString& sql) {
    return QueryRows(home + QStringLiteral("/SysData/QZMSYSTEM.FDB"), sql);
  }

  QTemporaryDir dir_;
};

struct Refusal {
  const char* name;
  QStringList options;
  const char* names;  // what the refusal names
};
void PrintTo(const Refusal& c, std::ostream* os) {
  *os << c.name;
}

class MkInstallRefuses : public MkInstall, public ::testing::WithParamInterface<Refusal> {};

TEST_P(MkInstallRefuses, BeforeAnythingIsWritten) {
  const Refusal& c = GetParam();
  // A new folder is not made.
  const ToolRun fresh = Mk(path("new"), c.options);
  EXPECT_EQ(fresh.exitCode, 2) << fresh.said().toStdString();
  EXPECT_TRUE(fresh.err.contains(QLatin1String(c.names))) << fresh.said().toStdString();
  EXPECT_FALSE(QFile::exists(path("new"))) << "a refused run left a folder behind";

  // An installation keeps its plant.
  const QString home = path("home");
  const ToolRun made = Mk(home, Plant(kUdp + QStringList{"--inverters", "2001,3003"}));
  ASSERT_EQ(made.exitCode, 0) << made.said().toStdString();
  const auto settings = Stored(home, kSettings);
  const auto list = Stored(home, kList);
  const ToolRun refused = Mk(home, c.options);
  EXPECT_EQ(refused.exitCode, 2) << refused.said().toStdString();
  EXPECT_EQ(Stored(home, kSettings), settings);
  EXPECT_EQ(Stored(home, kList), list);
}

const QString kLongHost = QString(3000, QLatin1Char('h'));

INSTANTIATE_TEST_SUITE_P(
    Plants, MkInstallRefuses,
    ::testing::Values(
        Refusal{"InverterTwice", Plant(kUdp + QStringList{"--inverters", "2001,3003,2001"}),
                "2001 is listed more than once"},
        Refusal{"InverterTwiceInOtherCase", Plant(kUdp + QStringList{"--inverters", "4a01,4A01"}),
                "4A01 is listed"},
        Refusal{"InvalidInverter", Plant(kUdp + QStringList{"--inverters", "2001,20G1"}),
                "invalid inverter ID '20G1'"},
        Refusal{"HostPortTooHigh",
                Plant({"--protocol", "udp", "--host-ip", "127.0.0.1", "--host-port", "99999",
                       "--local-port", "4002"}),
                "--host-port"},
        Refusal{"HostPortNegative",
                Plant({"--protocol", "udp", "--host-ip", "127.0.0.1", "--host-port", "-1",
                       "--local-port", "4002"}),
                "--host-port"},
        Refusal{"LocalPortNotANumber",
                Plant({"--protocol", "udp", "--host-ip", "127.0.0.1", "--host-port", "4001",
                       "--local-port", "x"}),
                "--local-port"},
        Refusal{
            "TcpClientWithoutLocalPort",
            Plant({"--protocol", "tcp-client", "--host-ip", "127.0.0.1", "--host-port", "4001"}),
            "--protocol tcp-client needs --local-port"},
        Refusal{
            "TcpServerWithoutLocalPort",
            Plant({"--protocol", "tcp-server", "--host-ip", "127.0.0.1", "--host-port", "4001"}),
            "--local-port"},
        Refusal{"TcpServerWithoutHost", Plant({"--protocol", "tcp-server", "--local-port", "4002"}),
                "--host-ip"},
        Refusal{
            "TcpServerWithoutHostPort",
            Plant({"--protocol", "tcp-server", "--host-ip", "127.0.0.1", "--local-port", "4002"}),
            "--protocol tcp-server needs --host-port"},
        Refusal{"SerialWithoutPort", Plant({"--protocol", "serial"}), "--modem-port"},
        Refusal{"HostTooLong",
                Plant({"--protocol", "udp", "--host-ip", kLongHost, "--host-port", "4001",
                       "--local-port", "4002"}),
                "--host-ip"},
        Refusal{"SerialPortTooLong", Plant({"--protocol", "serial", "--modem-port", kLongHost}),
                "--modem-port: at most 255 characters"},
        Refusal{"HoursBackwards", QStringList{"--modem-id", "12345678", "--hours", "20-6"} + kUdp,
                "--hours"},
        Refusal{"InvalidModem", QStringList{"--modem-id", "1234"} + kUdp, "--modem-id"},
        Refusal{"PlantOptionWithoutModem", QStringList{"--inverters", "2001"}, "--modem-id"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every transport with all it needs is taken, and the station then connects by itself instead
// of asking for the setup.
TEST_F(MkInstall, TakesEachTransportWithWhatItNeeds) {
  const QStringList network = {"--host-ip", "127.0.0.1",    "--host-port",
                               "4001",      "--local-port", "4002"};
  for (const QString protocol : {"udp", "tcp-client", "tcp-server"}) {
    const QString home = path("home-") + protocol;
    const ToolRun mk =
        Mk(home, Plant(QStringList{"--protocol", protocol, "--inverters", "2001"} + network));
    EXPECT_EQ(mk.exitCode, 0) << protocol.toStdString() << ": " << mk.said().toStdString();
    EXPECT_EQ(Stored(home, kList), (std::vector<QVariantList>{{QStringLiteral("2001")}}));
  }
}

// A running station holds its installation: the builder changes nothing there and says so;
// once the station has ended, the same call configures the plant.
TEST_F(MkInstall, LeavesAnInstallationAStationHolds) {
  const QString home = path("home");
  const QString tmp = path("tmp");
  ASSERT_TRUE(QDir().mkpath(tmp));
  const QStringList plant = Plant(kUdp + QStringList{"--inverters", "2001,3003"});
  ASSERT_EQ(Mk(home, {}).exitCode, 0);
  {
    StationProcess station(home, tmp);
    ASSERT_TRUE(
        station.WaitForLine(QStringLiteral("Please setup Modem ID or Port name first!"), 60000))
        << station.Errors().toStdString();
    const ToolRun held = Mk(home, plant);
    EXPECT_EQ(held.exitCode, 3) << held.said().toStdString();
    EXPECT_TRUE(held.err.contains(QStringLiteral("a station is running on the installation")))
        << held.said().toStdString();
    EXPECT_TRUE(held.err.contains(QStringLiteral("Nothing was changed")));
    // The desktop start builds the installation before each start: nothing to do on it.
    EXPECT_EQ(Mk(home, {}).exitCode, 0);
    ASSERT_TRUE(station.Terminate());
    EXPECT_EQ(station.ExitCode(), 0) << station.Errors().toStdString();
  }
  EXPECT_TRUE(Stored(home, kList).empty()) << "the held installation was changed";
  const ToolRun after = Mk(home, plant);
  ASSERT_EQ(after.exitCode, 0) << after.said().toStdString();
  EXPECT_EQ(Stored(home, kList),
            (std::vector<QVariantList>{{QStringLiteral("2001")}, {QStringLiteral("3003")}}));
}

// Without a lock folder set for it, the builder's engine keeps its locks in a folder of its own
// run, gone at its end: none is left for another user to stumble over.
TEST_F(MkInstall, LeavesNoEngineLockFolder) {
  const QString tmp = path("tmp");
  ASSERT_TRUE(QDir().mkpath(tmp));
  const bool shared = QFile::exists(QStringLiteral("/tmp/firebird"));
  QProcessEnvironment env;
  env.insert(QStringLiteral("TMPDIR"), tmp);
  const ToolRun mk =
      RunTool(QStringLiteral(MKINSTALL_PATH),
              QStringList{path("home")} + Plant(kUdp + QStringList{"--inverters", "2001"}), env,
              false, 120000, {QStringLiteral("FIREBIRD_LOCK")});
  ASSERT_EQ(mk.exitCode, 0) << mk.said().toStdString();
  EXPECT_TRUE(QDir(tmp).isEmpty()) << QDir(tmp).entryList().join(' ').toStdString();
  if (!shared) {
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/firebird")));
  }
  EXPECT_EQ(Stored(path("home"), kList), (std::vector<QVariantList>{{QStringLiteral("2001")}}));
}

}  // namespace
}  // namespace qzm::test
