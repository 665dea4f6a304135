// A station and a viewer on a real Firebird server: the settings, year files made there by
// SQL, a recorded cycle seen by a viewer on a second connection, the viewer's writes refused,
// the messages for a wrong password, a missing file and a file the server holds, and the move
// of an installation's history onto the server.

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "Installation.h"
#include "LinkFixture.h"
#include "ServerFixture.h"
#include "ServerMove.h"
#include "ServerStation.h"
#include "StorageFixture.h"
#include "core/ConfigFile.h"
#include "storage/DatabaseLocation.h"
#include "storage/EnergyListReader.h"
#include "storage/HistoryReads.h"
#include "storage/InstallationPaths.h"
#include "storage/RecordedCycleWatch.h"
#include "storage/YearFileSchema.h"
#include "support/DatabaseProbe.h"
#include "support/PlainYearFile.h"

namespace qzm::test {
namespace {

// The names of a year file's tables, triggers and indexes, as its catalogue holds them.
const char* const kCatalogue =
    "SELECT 'R ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
    "UNION ALL SELECT 'T ' || TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 "
    "UNION ALL SELECT 'I ' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$' "
    "ORDER BY 1";

TEST_F(ServerStation, SettingsNameTheServerAndYearFilesAreMadeThereByTheSchema) {
  PrepareServer();
  Stack station(home_.path(), clock, false);
  EXPECT_EQ(station.install.DBServer, Server().Server());
  EXPECT_EQ(station.install.DBUser, "SYSDBA");
  EXPECT_EQ(station.install.SysDBFileName,
            Server().Server() + ":" + QDir(folder_).filePath("QZMSYSTEM.FDB"));
  EXPECT_EQ(station.install.DBReaders, QStringList{kViewer});
  ASSERT_TRUE(station.settings->LoadSettings()) << station.settings->LastError.toStdString();

  // The current year's file was made on the server, with what a local one has.
  EXPECT_EQ(station.dm->DetailCon.databaseName(), station.dm->YearFilePath(2026));
  EXPECT_TRUE(QFileInfo::exists(QDir(folder_).filePath("2026.fdb")));
  QTemporaryDir local;
  const QString localFile = local.filePath("2026.fdb");
  QString error;
  ASSERT_TRUE(CreateYearFile(localFile, {}, {}, &error)) << error.toStdString();
  const auto catalogue = ServerRows("2026.fdb", QString::fromLatin1(kCatalogue));
  EXPECT_EQ(catalogue, QueryRows(localFile, QString::fromLatin1(kCatalogue)));
  EXPECT_GE(catalogue.size(), 11u);  // 5 tables, 3 triggers, 3 indexes

  // Past years without a file stay without one; looking makes nothing.
  EXPECT_TRUE(station.dm->ExistingYearFile(2025).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(QDir(folder_).filePath("2025.fdb")));
  EXPECT_EQ(station.dm->ExistingYearFile(2026), station.dm->YearFilePath(2026));
}

TEST_F(ServerStation, OpenFailuresNameServerAndFileAndSayWhy) {
  PrepareServer();
  const struct Case {
    const char* what;
    QString password;
    QString path;  // folder on the server
    const char* says;
  } cases[] = {
      {"wrong password", "wrong", folder_, "wrong user name or password"},
      {"no such folder", Server().Password(), folder_ + "/missing", "does not exist on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigFile cfg(home_.filePath("qzmsys.cfg"));
    cfg.Set(QStringLiteral("Database/Password"), c.password);
    cfg.Set(QStringLiteral("Database/Path"), c.path);
    ASSERT_TRUE(cfg.Save());
    Stack station(home_.path(), clock, false);
    station.dm->SetupSysCon();
    EXPECT_FALSE(station.dm->ConnectSys(true));
    const QString message = station.dm->LastError;
    EXPECT_TRUE(message.contains(c.says)) << message.toStdString();
    EXPECT_TRUE(message.contains(Server().Server())) << message.toStdString();
    EXPECT_TRUE(message.contains(c.path + "/QZMSYSTEM.FDB")) << message.toStdString();
    EXPECT_FALSE(message.contains(Server().Password())) << "the password is never shown";
  }
}

TEST_F(ServerStation, EmbeddedEngineIsRefusedAFileTheServerHolds) {
  PrepareServer();
  Stack station(home_.path(), clock, false);
  station.dm->SetupSysCon();
  ASSERT_TRUE(station.dm->ConnectSys(true)) << station.dm->LastError.toStdString();

  // An installation whose own system database is that very file, opened in-process.
  QTemporaryDir other;
  SharedState local;
  Installation localFiles = ReadInstallation(other.path());
  localFiles.SysDBFileName = QDir(folder_).filePath("QZMSYSTEM.FDB");
  RecordingUi ui;
  TDM embedded(local, localFiles, ui);
  embedded.SetupSysCon();
  EXPECT_FALSE(embedded.ConnectSys(true));
  EXPECT_TRUE(embedded.LastError.contains("is open by a Firebird server"))
      << embedded.LastError.toStdString();
  EXPECT_TRUE(embedded.LastError.contains(localFiles.SysDBFileName))
      << embedded.LastError.toStdString();
}

TEST_F(ServerRecording, ViewerOnASecondConnectionSeesEachRecordedCycleAndCannotWrite) {
  PrepareServer();
  Stack station(home_.path(), clock, false);
  ASSERT_TRUE(station.settings->LoadSettings()) << station.settings->LastError.toStdString();
  SetUpSmallPlant(station.state);
  ASSERT_TRUE(station.settings->SaveInverterList()) << station.settings->LastError.toStdString();

  // The viewer's own installation folder points at the same server folder as a reader.
  QTemporaryDir viewerHome;
  QString error;
  ASSERT_TRUE(BuildInstallation(viewerHome.path(), &error)) << error.toStdString();
  UseServer(viewerHome.path(), kViewer, kViewerPassword);
  Stack viewer(viewerHome.path(), clock, true);
  ASSERT_TRUE(viewer.settings->LoadSettings()) << viewer.settings->LastError.toStdString();
  EXPECT_EQ(viewer.state.MaxInverterNum, 3);
  RecordedCycleWatch watch(viewer.state, clock, *viewer.dm);
  EXPECT_FALSE(watch.Poll());  // the first look only takes note
  EXPECT_FALSE(watch.Newest().isValid());

  RecordCycle(station, 10, 0);
  ASSERT_TRUE(watch.Poll()) << watch.LastError.toStdString();
  EXPECT_EQ(watch.Newest(), QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
  EXPECT_FALSE(watch.Poll()) << "nothing new since";

  // What the viewer's charts and energy list read is the station's cycle.
  const auto stationRows =
      ServerRows("2026.fdb", "SELECT SUM(MIPOWERKWHFIVE), COUNT(*) FROM DETAILHISTORY");
  ASSERT_EQ(stationRows[0][1].toInt(), 3);
  HistoryReads reads(viewer.state, *viewer.dm);
  std::vector<TimedValue> day;
  ASSERT_EQ(reads.ReadDay(QDate(2026, 6, 15), QString(), Measurement::AcPower, &day),
            ReadOutcome::Ok)
      << reads.LastError.toStdString();
  EXPECT_EQ(day.size(), 1u);
  EnergyListReader list(viewer.state, *viewer.dm);
  EnergySums sums;
  ASSERT_EQ(list.ReadEnergy(2026, 6, 2026, &sums, &error), EnergySource::Ok) << error.toStdString();
  EXPECT_EQ(sums.ids.size(), 3);

  RecordCycle(station, 10, 5);
  EXPECT_TRUE(watch.Poll());
  EXPECT_EQ(watch.Newest(), QDateTime(QDate(2026, 6, 15), QTime(10, 5)));

  // The server refuses the viewer's writes, to the history and to the settings alike.
  ASSERT_TRUE(viewer.dm->ConnectDetail(true));
  EXPECT_FALSE(ExecBound(viewer.dm->DetailCon,
                         QStringLiteral("INSERT INTO TOTALPOWER (MIDATE, MIPOWERKWHFIVE) "
                                        "VALUES (?, ?)"),
                         {QDateTime(QDate(2026, 6, 15), QTime(10, 10)), 1.0}, &error));
  EXPECT_TRUE(error.contains("no permission")) << error.toStdString();
  EXPECT_FALSE(viewer.recorder->SaveMStatus());
  EXPECT_EQ(ServerRows("2026.fdb", "SELECT COUNT(*) FROM TOTALPOWER")[0][0].toInt(), 2);
  // Nor does a viewer make a year file.
  EXPECT_TRUE(viewer.dm->OpenYearFile(2027).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(QDir(folder_).filePath("2027.fdb")));
}

TEST_F(ServerRecording, MovedHistoryHasTheSameRowsAndEnergyAndTheStationGoesOnThere) {
  // A local installation with a cycle of this year and an older year file from an earlier
  // installation (history tables only).
  double localTotals = 0;
  {
    Stack local(home_.path(), clock, false);
    ASSERT_TRUE(local.settings->LoadSettings()) << local.settings->LastError.toStdString();
    SetUpSmallPlant(local.state);
    ASSERT_TRUE(local.settings->SaveInverterList());
    RecordCycle(local, 10, 0);
    RecordCycle(local, 10, 5);
    localTotals = local.state.PlantKwhAll;
  }
  const QString old = home_.filePath("Data/2025.fdb");
  QString error;
  ASSERT_TRUE(CreatePlainYearFile(old, &error)) << error.toStdString();
  std::vector<QVariantList> rows;
  for (int d = 1; d <= 30; ++d)
    for (const char* id : {"4A07", "2000"})
      rows.push_back({id, QDateTime(QDate(2025, 9, d), QTime(12, 0)), 0.0125 * d});
  ExecRows(old, "INSERT INTO DETAILHISTORY (MIID, MIDATE, MIPOWERKWHFIVE) VALUES (?, ?, ?)", rows);
  ExecRows(old, "INSERT INTO TOTALPOWER (MIDATE, MIPOWERKWHFIVE) VALUES (?, ?)",
           {{QDateTime(QDate(2025, 9, 1), QTime(12, 0)), 0.0125}});

  ServerTarget target{
      Server().Server(), folder_, {QStringLiteral("SYSDBA"), Server().Password()}, {kViewer}};
  QStringList report;
  ASSERT_TRUE(MoveToServer(home_.path(), target, &report, &error)) << error.toStdString();
  ASSERT_EQ(report.size(), 3) << report.join('\n').toStdString();
  EXPECT_TRUE(report[1].contains("DETAILHISTORY rows 60")) << report[1].toStdString();
  EXPECT_TRUE(report[2].contains("DETAILHISTORY rows 6")) << report[2].toStdString();

  const struct Check {
    const char* file;
    const char* sql;
  } checks[] = {
      {"2025.fdb", "SELECT COUNT(*), SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY"},
      {"2025.fdb", "SELECT COUNT(*), SUM(MIPOWERKWHFIVE) FROM TOTALPOWER"},
      {"2026.fdb", "SELECT COUNT(*), SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY"},
      {"2026.fdb", "SELECT COUNT(*), SUM(MIPOWERKWHFIVE) FROM TOTALPOWER"},
      {"QZMSYSTEM.FDB", "SELECT COUNT(*), SUM(MIPOWERKWHALL) FROM DETAILLIST"},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.sql);
    const QString local = c.file == QLatin1String("QZMSYSTEM.FDB")
                              ? home_.filePath("SysData/QZMSYSTEM.FDB")
                              : home_.filePath(QStringLiteral("Data/") + c.file);
    const auto here = QueryRows(local, c.sql);
    const auto there = ServerRows(c.file, c.sql);
    EXPECT_EQ(there[0][0], here[0][0]);
    EXPECT_NEAR(there[0][1].toDouble(), here[0][1].toDouble(), 1e-9);
  }
  // The moved old file got its per-day energy from the history on the way.
  EXPECT_NEAR(ServerRows("2025.fdb", "SELECT SUM(MIPOWERKWH) FROM DAYENERGY")[0][0].toDouble(),
              0.0125 * 465 * 2, 1e-9);

  // The installation now names the server, and a station started on it finds its totals.
  Stack moved(home_.path(), clock, false);
  EXPECT_EQ(moved.install.DBServer, Server().Server());
  ASSERT_TRUE(moved.settings->LoadSettings()) << moved.settings->LastError.toStdString();
  EXPECT_NEAR(moved.state.PlantKwhAll, localTotals + 0.0125 * 465 * 2, 1e-9);

  // A second move finds the databases there and replaces nothing.
  EXPECT_FALSE(MoveToServer(home_.path(), target, &report, &error));
  EXPECT_TRUE(error.contains("already exists")) << error.toStdString();
}

}  // namespace
}  // namespace qzm::test
