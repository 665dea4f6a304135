// The real station binary against the simulator: it connects, polls at a five-minute boundary
// and records what the inverters sent; a second station and a first run behave as they must.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "StationProcess.h"
#include "core/SharedState.h"
#include "storage/EmbeddedEngine.h"
#include "support/DatabaseProbe.h"
#include "support/QtPrinters.h"
#include "support/SimProcess.h"

namespace qzm::test {
namespace {

// Runs the station as a process of its own and judges it by its output, its exit code and the rows
// it leaves in the database files. The fixture provides a home, a temporary folder and helpers to
// build the installation, start a station and query a file; StationPolls adds the choice between
// UDP and serial. In the polling test the simulator's log of sent values is the reference for the
// history, the plant total and the status list. The databases are read after the station has been
// ended.
const QString kModem = QStringLiteral("12345678");
const QStringList kInverters = {QStringLiteral("2001"), QStringLiteral("4A02"),
                                QStringLiteral("D404")};
// Interval that the polling test expects in the history. The file Data/2026.fdb, the line "Cycle
// 10:05" and the fake start belong to it and have to move together with it.
const QDateTime kBoundary(QDate(2026, 6, 15), QTime(10, 5));
// Ten seconds before the boundary: time to start, connect and test the modem.
const QString kFakeStart = QStringLiteral("2026-06-15 10:04:50");
const QString kAmountSaved = QStringLiteral("Succeeded to save the historical amount data.");
const QString kSetupFirst = QStringLiteral("Please setup Modem ID or Port name first!");
// Has to be absent in the first-run test, where it would betray an attempt to connect.
const QString kOnlineTest = QStringLiteral("online test");

// "F2 4A02 ROW=3 DCI=1.2345 ..." -> {"DCI": "1.2345", ...}
QMap<QString, QString> ValuesOf(const QString& line) {
  QMap<QString, QString> out;
  // In the example, "F2" and "4A02" have no equals sign and drop out, and "DCI=1.2345" is split
  // into the key DCI and the text 1.2345. The values stay text, so they can be compared digit by
  // digit.
  for (const QString& field : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (field.contains(QLatin1Char('=')))
      out.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
  return out;
}

// Brings a database value to the four decimals of the simulator's log: a stored 1.2 becomes
// "1.2000". Both sides can then be compared as text.
QString Shown(const QVariant& v) {
  return QString::number(v.toDouble(), 'f', 4);
}

// Turns a decimal text into whole ten-thousandths, "0.0125" into 125, so that sums are exact.
// Rounding matters: a product such as 12344.9999999 would lose a unit if it were cut off.
qint64 Fixed(const QString& text) {
  return std::llround(text.toDouble() * 10000.0);
}

// Leaves building the installation to the tests, because a first run needs one without a plant and
// the polling test needs the simulator's address in it.
class StationEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareEmbeddedEngine(); }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    home_ = dir_.filePath(QStringLiteral("home"));
    tmp_ = dir_.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp_));
  }

  // qzm-mkinstall HOME [plant options]; it keeps what an earlier call built.
  void MakeInstallation(const QStringList& plant = {}) {
    QProcess mk;
    // The home comes first and the plant options after it. With an empty list the call builds a
    // bare installation that has no modem set up.
    mk.start(QStringLiteral(MKINSTALL_PATH), QStringList{home_} + plant);
    ASSERT_TRUE(mk.waitForFinished(120000));
    ASSERT_EQ(mk.exitCode(), 0) << mk.readAllStandardError().toStdString();
  }

  // Without an argument the station gets an empty fake start, as in the first-run and
  // second-station tests. The check is an EXPECT because a gtest ASSERT cannot be used in a method
  // that returns a value.
  std::unique_ptr<StationProcess> StartStation(const QString& fakeStart = {}) {
    auto station = std::make_unique<StationProcess>(home_, tmp_, fakeStart);
    EXPECT_TRUE(station->Started());
    return station;
  }

  // Rows of a query on a database file of the installation, read once the station has ended.
  std::vector<QVariantList> Rows(const QString& file, const QString& sql,
                                 const QVariantList& values = {}) {
    return QueryRows(QDir(home_).absoluteFilePath(file), sql, values);
  }

  QTemporaryDir dir_;
  QString home_;
  QString tmp_;
};

struct TransportCase {
  const char* name;
  bool serial;
};
void PrintTo(const TransportCase& c, std::ostream* os) {
  *os << c.name;
}

// Joins the plain fixture with a parameter, so the polling test runs once for each transport while
// the TEST_F tests on the base class run once.
class StationPolls : public StationEndToEnd, public ::testing::WithParamInterface<TransportCase> {};

// The installation is built in two steps around the start of the simulator: bare first, then with
// the plant, whose serial port name is not known until the simulator is ready.
TEST_P(StationPolls, RecordsTheBoundaryAsTheInvertersSentIt) {
  const bool serial = GetParam().serial;
  MakeInstallation();  // the simulator decodes through the installation's calibration

  QStringList simArgs = {QStringLiteral("--home"),      home_,
                         QStringLiteral("--modem-id"),  kModem,
                         QStringLiteral("--inverters"), QStringLiteral("2001,4A02:3,D404:9"),
                         QStringLiteral("--sun-time"),  QStringLiteral("12:00")};
  QStringList plant = {QStringLiteral("--modem-id"),  kModem,
                       QStringLiteral("--hours"),     QStringLiteral("1-24"),
                       QStringLiteral("--inverters"), kInverters.join(QLatin1Char(',')),
                       QStringLiteral("--no-patrol")};
  // Picked in both cases but used for UDP only, where the simulator's listen port is the station's
  // host port and its reply port the station's local port.
  const quint16 simPort = SimProcess::FreeUdpPort();
  const quint16 stationPort = SimProcess::FreeUdpPort();
  if (serial) {
    simArgs << QStringLiteral("--transport") << QStringLiteral("serial");
  } else {
    simArgs << QStringLiteral("--transport") << QStringLiteral("udp")
            << QStringLiteral("--listen-port") << QString::number(simPort)
            << QStringLiteral("--reply-port") << QString::number(stationPort);
  }
  SimProcess sim(simArgs);
  ASSERT_TRUE(sim.IsReady()) << sim.Error().toStdString();
  if (serial) {
    // The simulator's pseudo terminal takes the place of the modem's serial port.
    plant << QStringLiteral("--protocol") << QStringLiteral("serial")
          << QStringLiteral("--modem-port") << sim.PtyPath();
  } else {
    plant << QStringLiteral("--protocol") << QStringLiteral("udp") << QStringLiteral("--host-ip")
          << QStringLiteral("127.0.0.1") << QStringLiteral("--host-port")
          << QString::number(simPort) << QStringLiteral("--local-port")
          << QString::number(stationPort);
  }
  MakeInstallation(plant);

  std::unique_ptr<StationProcess> station = StartStation(kFakeStart);
  // Both waits are only noted here. The station is ended before they are judged, so a failure
  // shows the whole output and the database files are no longer in use.
  const bool saved = station->WaitForLine(kAmountSaved, 60000);
  // Headless, each cycle ends with a summary line.
  const bool summary = station->WaitForLine(
      QStringLiteral("Cycle 10:05: %1 of %1 inverters answered, 0 faulty").arg(kInverters.size()),
      5000);
  ASSERT_TRUE(station->Terminate()) << station->Lines().join('\n').toStdString();
  ASSERT_TRUE(saved) << station->Lines().join('\n').toStdString()
                     << station->Errors().toStdString();
  EXPECT_FALSE(station->Crashed());
  EXPECT_EQ(station->ExitCode(), 0);
  const QString log = station->Lines().join('\n');
  EXPECT_TRUE(summary) << log.toStdString();
  EXPECT_TRUE(
      log.contains(QStringLiteral("Succeeded to save the detail historical data.:["
                                  "2026-06-15 10:05]")))
      << log.toStdString();
  // A cycle that saved its data but logged an error on the way still fails.
  EXPECT_TRUE(station->Lines().filter(QStringLiteral(" ERROR ")).isEmpty()) << log.toStdString();

  // What the simulator sent, by inverter: the last status and five-minute answers count.
  QMap<QString, QMap<QString, QString>> status, five;
  for (const QString& line : sim.ValuesLog()) {
    // The id is the second word of a log line. The first word decides the map: F2 lines go to
    // status, the others to five, and a later line for the same id replaces the earlier one.
    const QString id = line.section(QLatin1Char(' '), 1, 1);
    (line.startsWith(QStringLiteral("F2")) ? status : five)[id] = ValuesOf(line);
  }
  // QMap gives its keys in ascending order, whatever the order of the answers. This also catches
  // an inverter that was never asked, before its missing values are compared.
  ASSERT_EQ(status.keys(), QStringList({"2001", "4A02", "D404"})) << log.toStdString();
  ASSERT_EQ(five.keys(), status.keys());

  const QString yearFile = QStringLiteral("Data/2026.fdb");
  const auto history =
      Rows(yearFile, QStringLiteral("SELECT MIID, MIDATE, MISTATUS, MIPOWERADC, MIPOWERVDC, "
                                    "MIPOWERAAC, MIPOWERVAC, MIPOWERFIVE, MIPOWERKWHFIVE "
                                    "FROM DETAILHISTORY ORDER BY MIID"));
  // Exactly one row for an inverter: a second row would mean that another interval was recorded,
  // for example at the exit.
  ASSERT_EQ(history.size(), std::size_t(kInverters.size()));
  qint64 powerSum = 0, energySum = 0;
  for (const QVariantList& row : history) {
    const QString id = row[0].toString();
    SCOPED_TRACE(id.toStdString());
    ASSERT_TRUE(status.contains(id));
    EXPECT_EQ(row[1].toDateTime(), kBoundary);
    EXPECT_EQ(row[2].toInt(), StatusOn);
    // The columns come from two answers: currents and voltages from the status, power and energy
    // from the five-minute one.
    EXPECT_EQ(Shown(row[3]), status[id]["DCI"]);
    EXPECT_EQ(Shown(row[4]), status[id]["DCV"]);
    EXPECT_EQ(Shown(row[5]), status[id]["ACI"]);
    EXPECT_EQ(Shown(row[6]), status[id]["ACV"]);
    EXPECT_EQ(Shown(row[7]), five[id]["POWER"]);
    EXPECT_EQ(Shown(row[8]), five[id]["KWH"]);
    EXPECT_GT(row[7].toDouble(), 0);  // a sunny noon: the comparison is not of zeros
    // Adds up what the simulator sent, not what the history holds, so that the plant total is
    // checked independently of the rows above.
    powerSum += Fixed(five[id]["POWER"]);
    energySum += Fixed(five[id]["KWH"]);
  }

  const auto total =
      Rows(yearFile, QStringLiteral("SELECT MIDATE, MIPOWERFIVE, MIPOWERKWHFIVE FROM TOTALPOWER"));
  ASSERT_EQ(total.size(), 1u);
  EXPECT_EQ(total[0][0].toDateTime(), kBoundary);
  // Compared in ten-thousandths: powers of 100.1234 and 50.0001 give 1001234 + 500001 = 1501235,
  // with no rounding error from adding doubles.
  EXPECT_EQ(Fixed(total[0][1].toString()), powerSum);
  EXPECT_EQ(Fixed(total[0][2].toString()), energySum);

  // The status list was rewritten on the faked day.
  const auto list = Rows(QStringLiteral("SysData/QZMSYSTEM.FDB"),
                         QStringLiteral("SELECT MIID, MIDATE FROM DETAILLIST ORDER BY MIID"));
  ASSERT_EQ(list.size(), std::size_t(kInverters.size()));
  // Indexing kInverters works because its ids are in ascending order, as the query returns them;
  // the size check above keeps the index in range.
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i][0].toString(), kInverters[qsizetype(i)]);
    EXPECT_EQ(list[i][1].toDate(), kBoundary.date());
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, StationPolls,
                         ::testing::Values(TransportCase{"Udp", false},
                                           TransportCase{"Serial", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An installation without a plant: the station has to ask for the setup, stay idle and still end
// in good order.
TEST_F(StationEndToEnd, FirstRunAsksForSetupAndDoesNotConnect) {
  MakeInstallation();
  std::unique_ptr<StationProcess> station = StartStation();
  ASSERT_TRUE(station->WaitForLine(kSetupFirst, 60000))
      << station->Lines().join('\n').toStdString() << station->Errors().toStdString();
  // A connection would start with the online test a moment after the hint.
  EXPECT_FALSE(station->WaitForLine(kOnlineTest, 2000));
  ASSERT_TRUE(station->Terminate());
  EXPECT_FALSE(station->Crashed());
  EXPECT_EQ(station->ExitCode(), 0);
  const QString log = station->Lines().join('\n');
  // Searches the full output again without regard to case, which also covers lines written after
  // the two seconds and during the shutdown.
  EXPECT_FALSE(log.contains(kOnlineTest, Qt::CaseInsensitive)) << log.toStdString();
  EXPECT_TRUE(station->Lines().filter(QStringLiteral(" ERROR ")).isEmpty()) << log.toStdString();
  // Never connected, so the exit has no interval to finish: no rows of zeros in the history.
  const QString yearFile = QStringLiteral("Data/%1.fdb").arg(QDate::currentDate().year());
  // This station ran on the real clock, so the year of the file comes from today's date and not
  // from kBoundary.
  EXPECT_TRUE(Rows(yearFile, QStringLiteral("SELECT MIDATE FROM TOTALPOWER")).empty());
  EXPECT_TRUE(Rows(yearFile, QStringLiteral("SELECT MIDATE FROM DETAILHISTORY")).empty());
}

// The lock is the installation's: a second station on it ends at once and says why, even with
// a temporary folder of its own.
TEST_F(StationEndToEnd, SecondStationOnTheInstallationEndsAndSaysSo) {
  MakeInstallation();
  std::unique_ptr<StationProcess> first = StartStation();
  ASSERT_TRUE(
      first->WaitForLine(QStringLiteral("Please setup Modem ID or Port name first!"), 60000));

  // Keeps the temporary folders apart, so the home is what the two stations share and what the
  // refusal must rest on.
  QTemporaryDir otherTmp;
  StationProcess second(home_, otherTmp.path());
  ASSERT_TRUE(second.WaitForEnd(30000));
  EXPECT_FALSE(second.Crashed());
  // The code 3 sets the refusal apart from the 0 of a normal end, so a script can tell them from
  // each other.
  EXPECT_EQ(second.ExitCode(), 3);
  // Both channels are joined, as the test does not care on which of them the message appears.
  const QString said = second.Lines().join('\n') + second.Errors();
  EXPECT_TRUE(said.contains(QStringLiteral("already running"))) << said.toStdString();

  // The first station must still be running and end normally: the refused one may not have
  // disturbed it.
  ASSERT_TRUE(first->Terminate());
  EXPECT_EQ(first->ExitCode(), 0);
}

}  // namespace
}  // namespace qzm::test
