// Year files, the plant totals summed from them, and the initialisation that empties them.

#include "StorageFixture.h"

#include <QFile>
#include <QSqlError>

#include "Installation.h"
#include "support/QueryPlan.h"

namespace qzm::test {
namespace {

using YearFilesTest = StorageTest;

// On a filled year file the statistics the start-up has recomputed let one inverter's day be
// read through the (MIID, MIDATE) index, not through the date index over every inverter of
// that day.
TEST_F(YearFilesTest, IndexStatisticsSteerOneInvertersDayToItsIndex) {
  ASSERT_TRUE(settings->LoadSettings());
  {
    QSqlQuery q(dm->DetailCon);
    ASSERT_TRUE(dm->DetailCon.transaction());
    ASSERT_TRUE(q.prepare("INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)"));
    for (int day = 1; day <= 2; ++day)
      for (int slot = 0; slot < 24 * 12; ++slot)
        for (int inverter = 0; inverter < 60; ++inverter) {
          q.addBindValue(QStringLiteral("%1").arg(0x2000 + inverter, 4, 16));
          q.addBindValue(QDateTime(QDate(2026, 6, day), QTime(slot / 12, slot % 12 * 5)));
          q.addBindValue(0.001);
          ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    ASSERT_TRUE(dm->DetailCon.commit());
  }
  const QString oneDay =
      "SELECT MIDATE, MIPOWERFIVE FROM DETAILHISTORY WHERE MIID = ? AND MIDATE >= ? AND "
      "MIDATE < ? ORDER BY MIDATE";
  Restart();
  ASSERT_TRUE(settings->LoadSettings());  // the start-up recomputes them, in the background
  ASSERT_TRUE(recorder->Flush());
  const QString plan = QueryPlan(YearFile(2026), oneDay);
  EXPECT_TRUE(plan.contains("IDX_DETAILHISTORY_ID_DATE")) << plan.toStdString();
  EXPECT_FALSE(plan.contains("IDX_DETAILHISTORY_DATE)")) << plan.toStdString();
}

class EnergyRows : public StorageTest {
 protected:
  void Add(int year, const QString& id, const QDateTime& at, double kwh) {
    const QString file = dm->OpenYearFile(year);
    ASSERT_FALSE(file.isEmpty());
    Exec(file, "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)",
         {id, at, kwh});
  }
  int Count(int year, const char* table) {
    return Rows(YearFile(year), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))[0][0].toInt();
  }
};

TEST_F(YearFilesTest, MissingDataFolderIsCreatedWithThisYearsFile) {
  QDir(install.HomeDir + "Data").removeRecursively();
  SetNow(2026, 3, 1, 8, 0);
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_TRUE(QFile::exists(YearFile(2026)));
  EXPECT_TRUE(ui.boxes.isEmpty());
  // A usable copy of the template: both tables are there and empty.
  EXPECT_EQ(Rows(YearFile(2026), "SELECT COUNT(*) FROM DETAILHISTORY")[0][0].toInt(), 0);
  EXPECT_EQ(Rows(YearFile(2026), "SELECT COUNT(*) FROM TOTALPOWER")[0][0].toInt(), 0);
}

TEST_F(YearFilesTest, AnExistingYearFileIsNeverReplaced) {
  const QString file = dm->OpenYearFile(2025);
  ASSERT_EQ(file, YearFile(2025));
  Exec(file, "INSERT INTO TOTALPOWER(MIDATE, MIPOWERKWHFIVE) VALUES('2025-05-05 10:00', 1)");
  EXPECT_EQ(dm->OpenYearFile(2025), file);
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_EQ(Rows(file, "SELECT COUNT(*) FROM TOTALPOWER")[0][0].toInt(), 1);

  // Neither does the installation builder replace its databases.
  Exec(install.SysDBFileName, "UPDATE SYSTEMINFO SET MODEMID='12345678'");
  Restart();
  ASSERT_TRUE(BuildInstallation(install.HomeDir));
  EXPECT_EQ(Rows(install.SysDBFileName, "SELECT MODEMID FROM SYSTEMINFO")[0][0].toString(),
            "12345678");
}

TEST_F(YearFilesTest, YearFileCannotBeMadeWhenDataIsNotAFolder) {
  QDir(install.HomeDir + "Data").removeRecursively();
  QFile blocker(install.HomeDir + "Data");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_TRUE(dm->OpenYearFile(2026).isEmpty());
  // The start-up warns and goes on.
  EXPECT_TRUE(settings->LoadSettings());
  EXPECT_FALSE(ui.boxes.isEmpty());
}

TEST_F(EnergyRows, TotalsSumDayMonthYearAndAllAcrossYearFiles) {
  SetNow(2026, 6, 15, 12, 0);
  Add(2016, "2B00", QDateTime(QDate(2016, 7, 1), QTime(12, 0)), 0.5);
  Add(2024, "2B00", QDateTime(QDate(2024, 12, 31), QTime(23, 55)), 1.25);
  Add(2025, "2B00", QDateTime(QDate(2025, 6, 15), QTime(12, 0)), 2.0);  // same day last year
  Add(2026, "2B00", QDateTime(QDate(2026, 1, 1), QTime(0, 0)), 4.0);    // first moment
  Add(2026, "2B00", QDateTime(QDate(2026, 5, 31), QTime(23, 55)), 8.0);
  Add(2026, "2B00", QDateTime(QDate(2026, 6, 1), QTime(0, 0)), 0.0625);
  Add(2026, "4A00", QDateTime(QDate(2026, 6, 14), QTime(23, 55)), 0.125);
  Add(2026, "2B00", QDateTime(QDate(2026, 6, 15), QTime(0, 0)), 0.0001);
  Add(2026, "4A00", QDateTime(QDate(2026, 6, 15), QTime(11, 55)), 0.0002);
  ASSERT_TRUE(settings->LoadSettings()) << settings->LastError.toStdString();

  EXPECT_DOUBLE_EQ(state.PlantKwhDay, 0.0003);
  EXPECT_DOUBLE_EQ(state.PlantKwhMonth, 0.1878);
  EXPECT_DOUBLE_EQ(state.PlantKwhYear, 12.1878);
  EXPECT_DOUBLE_EQ(state.PlantKwhAll, 15.9378);
  // Summing makes no file for a year without one.
  for (int year : {2017, 2018, 2019, 2020, 2021, 2022, 2023})
    EXPECT_FALSE(QFile::exists(YearFile(year))) << year;

  // The per-day energy follows deleted and changed history rows.
  Exec(YearFile(2026), "DELETE FROM DETAILHISTORY WHERE MIDATE = '2026-05-31 23:55'");
  Exec(YearFile(2026),
       "UPDATE DETAILHISTORY SET MIPOWERKWHFIVE = 0.0005, MIDATE = "
       "'2026-06-15 10:00' WHERE MIID = '4A00' AND MIDATE < '2026-06-15'");
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_DOUBLE_EQ(state.PlantKwhDay, 0.0008);
  EXPECT_DOUBLE_EQ(state.PlantKwhMonth, 0.0633);
  EXPECT_DOUBLE_EQ(state.PlantKwhYear, 4.0633);
  EXPECT_DOUBLE_EQ(state.PlantKwhAll, 7.8133);

  // Year files without the per-day table are summed from their history: same totals.
  for (int year : {2016, 2024, 2025, 2026}) {
    Exec(YearFile(year), "DROP TRIGGER DETAILHISTORY_DAYENERGY");
    Exec(YearFile(year), "DROP TABLE DAYENERGY");
  }
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_DOUBLE_EQ(state.PlantKwhDay, 0.0008);
  EXPECT_DOUBLE_EQ(state.PlantKwhMonth, 0.0633);
  EXPECT_DOUBLE_EQ(state.PlantKwhYear, 4.0633);
  EXPECT_DOUBLE_EQ(state.PlantKwhAll, 7.8133);
}

TEST_F(EnergyRows, InitialisationWipesSettingsStatusListAndHistory) {
  Exec(install.SysDBFileName,
       "UPDATE SYSTEMINFO SET IFFIRST=0, COMPANYNAME='Acme', MODEMID='12345678', "
       "MAXINVERTERNUM=1, PROTOCOL=2, HOSTIP='10.0.0.2', DAYCHARTFROM=7");
  Exec(install.SysDBFileName,
       "INSERT INTO DETAILLIST(MIID, MIPATROL, MIDATE) VALUES('2B00', 0, '2026-06-15 09:00')");
  ASSERT_TRUE(settings->LoadSettings());
  Add(2019, "2B00", QDateTime(QDate(2019, 6, 1), QTime(9, 0)), 1.0);
  Add(2026, "2B00", QDateTime(QDate(2026, 6, 15), QTime(9, 0)), 1.0);
  Exec(YearFile(2026), "INSERT INTO TOTALPOWER(MIDATE) VALUES('2026-06-15 09:00')");
  dm->OpenYearFile(2035);  // a year the recording will only reach later
  Exec(YearFile(2035), "INSERT INTO TOTALPOWER(MIDATE) VALUES('2035-01-01 09:00')");
  state.slot(1).InverterCalRow = 4;
  state.slot(1).KwhDay = 3;
  state.PlantKwhAll = 420;

  ASSERT_TRUE(settings->EraseAll()) << settings->LastError.toStdString();
  for (int year : {2019, 2026, 2035}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(Count(year, "DETAILHISTORY"), 0);
    EXPECT_EQ(Count(year, "TOTALPOWER"), 0);
    EXPECT_EQ(Count(year, "DAYENERGY"), 0);
  }
  EXPECT_EQ(Rows(install.SysDBFileName, "SELECT COUNT(*) FROM DETAILLIST")[0][0].toInt(), 0);
  const auto row = Rows(install.SysDBFileName,
                        "SELECT IFFIRST, COMPANYNAME, MODEMID, MAXINVERTERNUM, PROTOCOL, "
                        "HOSTIP, DAYCHARTFROM, CURPOWERDATE FROM SYSTEMINFO");
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0][0].toInt(), 1);
  EXPECT_EQ(row[0][1].toString(), "Orvenna Energy Technology Co., Ltd.");
  EXPECT_EQ(row[0][2].toString(), " ");
  EXPECT_EQ(row[0][3].toInt(), 0);
  EXPECT_EQ(row[0][4].toInt(), 0);
  EXPECT_EQ(row[0][5].toString(), " ");
  EXPECT_EQ(row[0][6].toInt(), 5);
  EXPECT_EQ(row[0][7].toDateTime(), QDateTime(QDate(2016, 1, 1), QTime(1, 1)));

  EXPECT_TRUE(state.bFirstRun);
  EXPECT_EQ(state.MaxInverterNum, 0);
  EXPECT_TRUE(state.slot(1).InverterID.isEmpty());
  EXPECT_EQ(state.slot(1).KwhDay, 0);
  EXPECT_EQ(state.PlantKwhAll, 0);         // nothing recorded is left behind it
  EXPECT_FALSE(state.slot(1).PatrolFlag);  // kept, as the calibration row
  EXPECT_EQ(state.slot(1).InverterCalRow, 4);
}

TEST_F(EnergyRows, InitialisationFailureIsReported) {
  ASSERT_TRUE(settings->LoadSettings());
  QFile::remove(install.SysDBFileName);
  EXPECT_FALSE(settings->EraseAll());
  EXPECT_FALSE(settings->LastError.isEmpty());
}

}  // namespace
}  // namespace qzm::test
