// History, total and status rows written by the recording, on real year files.

#include "StorageFixture.h"

#include <QFile>
#include <QProcess>

#include "core/InverterList.h"
#include "core/RollOver.h"
#include "storage/RecordJournal.h"

namespace qzm::test {
namespace {

class RecordingTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    ASSERT_TRUE(settings->LoadSettings());
    state.DayChartFrom = 0;
    state.DayChartTo = 24;
  }

  void AddInverter(int slot, const QString& id, double powerFive, double kwhFive) {
    InverterSlot& s = state.slot(slot);
    s.InverterID = id;
    s.InverterModel = ModelOfID(id);
    s.PowerFive = powerFive;
    s.KwhFive = kwhFive;
    s.RecordDue = true;  // a fresh reading
    state.MaxInverterNum = std::max(state.MaxInverterNum, slot);
  }

  // The polling scheduler's start of a cycle: roll-over, then the cycle's boundary.
  QDateTime StartCycle() {
    const QDateTime now = clock.now();
    RollOverTotals(state, now.date());
    return now;
  }
  // A cycle's record handed to the writer, until it is written.
  bool Save(const QDateTime& boundary) {
    recorder->SaveCycle(boundary);
    const bool written = recorder->Flush(30000);
    QCoreApplication::processEvents();  // the writer's log lines
    return written;
  }

  std::vector<QVariantList> HistoryTimes(int year) {
    return Rows(YearFile(year), "SELECT MIID, MIDATE FROM DETAILHISTORY ORDER BY MIDATE, MIID");
  }
  std::vector<QVariantList> TotalRows(int year) {
    return Rows(YearFile(year),
                "SELECT MIDATE, MIPOWERFIVE, MIPOWERKWHFIVE, MIPOWERKWHALL FROM TOTALPOWER "
                "ORDER BY MIDATE");
  }
  bool LogHas(LogColour colour) const {
    for (const auto& line : ui.log)
      if (line.colour == colour) return true;
    return false;
  }
};

QDateTime At(int h, int m, QDate d = QDate(2026, 6, 15)) {
  return QDateTime(d, QTime(h, m));
}

TEST_F(RecordingTest, CycleRowsCarryTheCycleStartAndEveryValue) {
  AddInverter(1, "2B00", 123.4567, 0.0103);
  AddInverter(2, "4A00", 80.5, 0.0067);
  InverterSlot& s = state.slot(1);
  s.InverterStatus = StatusFault;
  s.DcCurrent = 12345;
  s.DcVoltage = 301234;
  s.AcCurrent = -5;
  s.AcVoltage = 2301000;
  s.PowerTrack = 80;
  s.PowerFiveStr = "0123456789ABCDEF0123456789ABCDEF01234567";
  s.Temperature = -7;
  state.PlantKwhAll = 1234.56789;

  SetNow(2026, 6, 15, 10, 5);
  const QDateTime boundary = StartCycle();
  SetNow(2026, 6, 15, 10, 7);  // the cycle finishes two minutes later
  ASSERT_TRUE(Save(boundary)) << recorder->LastError.toStdString();

  const auto history = Rows(YearFile(2026),
                            "SELECT MIID,MIMODEL,MIDATE,MISTATUS,MIPOWERADC,MIPOWERVDC,"
                            "MIPOWERAAC,MIPOWERVAC,MIPOWERFIVE,MIPOWERKWHFIVE,MIPOWERKWHALL,"
                            "MIPOWERTRACK,MIPOWERFIVESTR,MITEMPERATURE FROM DETAILHISTORY "
                            "ORDER BY MIID");
  ASSERT_EQ(history.size(), 2u);
  const QVariantList& r = history[0];
  EXPECT_EQ(r[0].toString(), "2B00");
  EXPECT_EQ(r[1].toInt(), 1);
  EXPECT_EQ(r[2].toDateTime(), At(10, 5));
  EXPECT_EQ(r[3].toInt(), StatusFault);
  EXPECT_DOUBLE_EQ(r[4].toDouble(), 1.2345);
  EXPECT_DOUBLE_EQ(r[5].toDouble(), 30.1234);
  EXPECT_DOUBLE_EQ(r[6].toDouble(), -0.0005);
  EXPECT_DOUBLE_EQ(r[7].toDouble(), 230.1);
  EXPECT_DOUBLE_EQ(r[8].toDouble(), 123.4567);
  EXPECT_DOUBLE_EQ(r[9].toDouble(), 0.0103);
  EXPECT_DOUBLE_EQ(r[10].toDouble(), 1234.5679);
  EXPECT_EQ(r[11].toInt(), 80);
  EXPECT_EQ(r[12].toString(), s.PowerFiveStr);
  EXPECT_EQ(r[13].toInt(), -7);
  EXPECT_EQ(history[1][2].toDateTime(), At(10, 5));

  const auto totals = TotalRows(2026);
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_EQ(totals[0][0].toDateTime(), At(10, 5));
  EXPECT_DOUBLE_EQ(totals[0][1].toDouble(), 203.9567);
  EXPECT_DOUBLE_EQ(totals[0][2].toDouble(), 0.017);
  EXPECT_DOUBLE_EQ(totals[0][3].toDouble(), 1234.5679);

  // The save lines name the time of the rows.
  EXPECT_TRUE(ui.log.back().text.endsWith(":[2026-06-15 10:05]"));
  EXPECT_EQ(recorder->LastRecorded, At(10, 5));
  EXPECT_TRUE(LogHas(LogColour::Green));
  EXPECT_FALSE(LogHas(LogColour::Red));
}

TEST_F(RecordingTest, OnlyReadingsNoSaveHasWrittenAreRecorded) {
  AddInverter(1, "2B00", 10, 0.001);
  AddInverter(2, "4A00", 20, 0.002);
  ASSERT_TRUE(Save(At(10, 5)));
  // Saved again (a disconnect after the cycle ended): nothing new, no row.
  ASSERT_TRUE(Save(At(10, 5)));
  EXPECT_EQ(HistoryTimes(2026).size(), 2u);
  EXPECT_EQ(TotalRows(2026).size(), 1u);

  // The next cycle is cut short after the second inverter: only its reading is written.
  state.slot(2).KwhFive = 0.004;
  state.slot(2).RecordDue = true;
  ASSERT_TRUE(Save(At(10, 10)));
  const auto history = HistoryTimes(2026);
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[2][0].toString(), "4A00");
  EXPECT_EQ(history[2][1].toDateTime(), At(10, 10));
  const auto totals = TotalRows(2026);
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_DOUBLE_EQ(totals[1][2].toDouble(), 0.004);
  EXPECT_DOUBLE_EQ(
      Rows(YearFile(2026), "SELECT SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY")[0][0].toDouble(),
      0.007);
}

TEST_F(RecordingTest, NoInvertersGiveNoRows) {
  state.MaxInverterNum = 0;
  ASSERT_TRUE(Save(StartCycle()));
  EXPECT_TRUE(HistoryTimes(2026).empty());
  EXPECT_TRUE(TotalRows(2026).empty());
}

TEST_F(RecordingTest, OutsideTheOperatingWindowNothingIsWritten) {
  AddInverter(1, "2B00", 10, 0.001);
  state.DayChartFrom = 6;
  state.DayChartTo = 10;  // now is 10:05: the window has just closed
  EXPECT_TRUE(Save(StartCycle()));
  EXPECT_TRUE(HistoryTimes(2026).empty());
  EXPECT_TRUE(TotalRows(2026).empty());
}

// Values the year file refuses cannot be mended by trying again: the whole record goes back,
// is kept aside with a red line that says why, and the records after it are written.
TEST_F(RecordingTest, ARefusedRecordIsSetAsideAndTheNextIsWritten) {
  AddInverter(1, "2B00", 10, 0.001);
  AddInverter(2, "2B00FF", 10, 0.001);  // too long for the column: the second insert fails
  const QDateTime boundary = StartCycle();
  SetNow(2026, 6, 15, 10, 10);
  ASSERT_TRUE(Save(boundary));
  EXPECT_TRUE(HistoryTimes(2026).empty());  // the first row went back with the second
  ASSERT_FALSE(ui.log.empty());
  // The red line says why, in the engine's words, and where the record is.
  EXPECT_EQ(ui.log.back().colour, LogColour::Red);
  EXPECT_TRUE(ui.log.back().text.startsWith(
      "Failed to save the detail historical data.:[2026-06-15 10:05] "))
      << ui.log.back().text.toStdString();
  EXPECT_TRUE(ui.log.back().text.contains("string truncation")) << ui.log.back().text.toStdString();
  EXPECT_TRUE(ui.log.back().text.contains("recording.journal.refused"))
      << ui.log.back().text.toStdString();
  RecordJournal refused(install.JournalFileName + ".refused");
  std::vector<JournalEntry> kept;
  qint64 next = 0;
  ASSERT_TRUE(refused.Read(0, 10, &kept, &next, nullptr));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].record.stamp, boundary);
  EXPECT_EQ(kept[0].record.rows.size(), 2u);

  state.slot(2).InverterID = "4A00";
  state.slot(1).RecordDue = state.slot(2).RecordDue = true;
  ASSERT_TRUE(Save(At(10, 10)));
  EXPECT_EQ(HistoryTimes(2026).size(), 2u);
}

TEST_F(RecordingTest, FirstRecordingAfterNewYearGoesIntoTheNewYearFile) {
  SetNow(2026, 12, 31, 23, 55);
  ASSERT_TRUE(settings->LoadSettings());
  state.DayChartFrom = 0;
  state.DayChartTo = 24;
  AddInverter(1, "2B00", 10, 0.001);
  state.PlantKwhYear = 42;
  ASSERT_TRUE(Save(StartCycle()));
  ASSERT_FALSE(QFile::exists(YearFile(2027)));

  clock.advance(10 * 60 * 1000);  // 2027-01-01 00:05
  const QDateTime boundary = StartCycle();
  EXPECT_EQ(state.PlantKwhYear, 0);
  state.slot(1).RecordDue = true;
  ASSERT_TRUE(Save(boundary)) << recorder->LastError.toStdString();
  EXPECT_EQ(state.CurDataYear, 2027);

  EXPECT_EQ(HistoryTimes(2026).size(), 1u);
  EXPECT_EQ(TotalRows(2026).size(), 1u);
  ASSERT_EQ(HistoryTimes(2027).size(), 1u);
  EXPECT_EQ(HistoryTimes(2027)[0][1].toDateTime(), At(0, 5, QDate(2027, 1, 1)));
  EXPECT_EQ(TotalRows(2027).size(), 1u);

  // The window's reads of the current year followed into the new file.
  EXPECT_EQ(dm->DetailCon.databaseName(), YearFile(2027));
  ASSERT_TRUE(dm->ConnectDetail(true)) << dm->LastError.toStdString();
  QSqlQuery q(dm->DetailCon);
  ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM TOTALPOWER") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
}

// A year file that cannot be made holds the record back, it does not lose it: the writer
// tries again, and the record goes in once the file can be made.
TEST_F(RecordingTest, AYearFileThatCannotBeMadeHoldsTheRecordBack) {
  AddInverter(1, "2B00", 10, 0.001);
  // The new year's file cannot be made: a plain file stands where its folder should be.
  ASSERT_TRUE(QDir().rename(install.HomeDir + "Data", install.HomeDir + "Data.kept"));
  QFile blocker(install.HomeDir + "Data");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  SetNow(2027, 1, 1, 0, 7);
  recorder->SaveCycle(At(0, 5, QDate(2027, 1, 1)));
  EXPECT_FALSE(recorder->Flush(1500));
  QCoreApplication::processEvents();
  EXPECT_TRUE(LogHas(LogColour::Red));
  EXPECT_EQ(recorder->State().waiting, 1);
  EXPECT_FALSE(recorder->State().error.isEmpty());

  blocker.remove();
  ASSERT_TRUE(QDir().rename(install.HomeDir + "Data.kept", install.HomeDir + "Data"));
  ASSERT_EQ(HistoryTimes(2027).size(), 1u);
  EXPECT_EQ(recorder->State().waiting, 0);
}

TEST_F(RecordingTest, StatusListIsRewrittenAndLoadsBack) {
  AddInverter(1, "4A00", 0, 0);
  AddInverter(2, "2B00", 0, 0);
  state.slot(1).KwhDay = 1.25;
  state.slot(2).PatrolFlag = false;
  state.slot(2).PowerTrack = 60;
  ASSERT_TRUE(recorder->SaveMStatus());
  ASSERT_TRUE(recorder->SaveMStatus());  // a second save replaces, it does not append
  EXPECT_EQ(Rows(install.SysDBFileName, "SELECT COUNT(*) FROM DETAILLIST")[0][0].toInt(), 2);

  state.MaxInverterNum = 0;
  ASSERT_TRUE(recorder->SaveMStatus());
  EXPECT_EQ(Rows(install.SysDBFileName, "SELECT COUNT(*) FROM DETAILLIST")[0][0].toInt(), 0);

  state.MaxInverterNum = 2;
  ASSERT_TRUE(recorder->SaveMStatus());
  EXPECT_EQ(Rows(install.SysDBFileName, "SELECT MIPOWERKWHDAY FROM DETAILLIST WHERE MIID = '4A00'"),
            (std::vector<QVariantList>{{1.25}}));
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_EQ(state.slot(1).InverterID, "2B00");  // ID order
  EXPECT_FALSE(state.slot(1).PatrolFlag);
  EXPECT_EQ(state.slot(2).InverterID, "4A00");
}

// The inverter list and its count are one write: when the list cannot be stored, neither is
// the count, and the stored pair still agrees.
TEST_F(RecordingTest, InverterListAndItsCountAreSavedTogether) {
  ApplyInverterList(state, "12345678", {{"2B00"}, {"4A00"}});
  ASSERT_TRUE(settings->SaveInverterList()) << settings->LastError.toStdString();
  const QString count = "SELECT MAXINVERTERNUM FROM SYSTEMINFO";
  const QString ids = "SELECT MIID FROM DETAILLIST ORDER BY MIID";
  EXPECT_EQ(Rows(install.SysDBFileName, count), (std::vector<QVariantList>{{2}}));
  EXPECT_EQ(Rows(install.SysDBFileName, ids), (std::vector<QVariantList>{{"2B00"}, {"4A00"}}));

  ApplyInverterList(state, "12345678", {{"2B00"}, {"3C00"}, {"4A00"}});
  state.slot(3).InverterID = "4A00FF";  // too long for the list's column
  EXPECT_FALSE(settings->SaveInverterList());
  EXPECT_EQ(Rows(install.SysDBFileName, count), (std::vector<QVariantList>{{2}}));
  EXPECT_EQ(Rows(install.SysDBFileName, ids), (std::vector<QVariantList>{{"2B00"}, {"4A00"}}));
}

// Totals that could not be loaded (the current year file unreadable) never replace the stored
// ones: the status list keeps them, and each inverter's day energy with the time it belongs to.
TEST_F(RecordingTest, StatusListKeepsTheStoredTotalsWhenTheyWereNotLoaded) {
  const QDateTime earlier(QDate(2026, 6, 15), QTime(9, 0));
  Exec(install.SysDBFileName,
       "INSERT INTO DETAILLIST(MIID, MIPATROL, MIDATE, MIPOWERKWHDAY, MIPOWERKWHMONTH, "
       "MIPOWERKWHYEAR, MIPOWERKWHALL) VALUES(?, 1, ?, ?, 4.5, 12.25, 18.6932)",
       {"2B00", earlier, 1.5});
  Restart();
  dm->ConnectDetail(false);
  {
    QFile year(YearFile(2026));
    ASSERT_TRUE(year.resize(year.size() / 3));
  }
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_FALSE(recorder->TotalsLoaded);
  const QStringList& warnings = settings->LoadWarnings;
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].startsWith("Cannot read the history file " +
                                     QDir::toNativeSeparators(YearFile(2026)) + " ("))
      << warnings[0].toStdString();
  EXPECT_TRUE(warnings[0].contains("File size is less than expected")) << warnings[0].toStdString();
  EXPECT_FALSE(warnings[0].contains(install.DBPassword));

  // The run counts from 0 and a new inverter joins; the stored figures stay.
  state.PlantKwhAll = state.PlantKwhMonth = state.PlantKwhYear = 0.01;
  state.slot(1).KwhDay = 0.01;
  AddInverter(2, "4A00", 0, 0);
  state.slot(2).KwhDay = 0.02;
  ASSERT_TRUE(recorder->SaveMStatus()) << recorder->LastError.toStdString();
  ASSERT_TRUE(recorder->Flush());
  EXPECT_EQ(Rows(install.SysDBFileName,
                 "SELECT MIID, MIDATE, MIPOWERKWHDAY, MIPOWERKWHMONTH, MIPOWERKWHYEAR, "
                 "MIPOWERKWHALL FROM DETAILLIST ORDER BY MIID"),
            (std::vector<QVariantList>{{"2B00", earlier, 1.5, 4.5, 12.25, 18.6932},
                                       {"4A00", At(10, 5), 0.02, 4.5, 12.25, 18.6932}}));
}

TEST(RollOverTotals, RestartsDayMonthAndYearTotalsByTheCalendar) {
  struct Case {
    QDate previous, today;
    bool day, month, year;
  } cases[] = {
      {QDate(2026, 6, 15), QDate(2026, 6, 15), false, false, false},
      {QDate(2026, 6, 15), QDate(2026, 6, 16), true, false, false},
      {QDate(2026, 6, 30), QDate(2026, 7, 1), true, true, false},
      {QDate(2025, 6, 15), QDate(2026, 6, 15), true, true, true},  // same month, new year
      {QDate(2026, 12, 31), QDate(2027, 1, 1), true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today.toString().toStdString());
    SharedState s;
    s.LastSaveDate = c.previous;
    s.slot(3).KwhDay = s.PlantKwhDay = s.PlantKwhMonth = s.PlantKwhYear = s.PlantKwhAll = 1;
    EXPECT_EQ(RollOverTotals(s, c.today).day, c.day);
    EXPECT_EQ(s.LastSaveDate, c.today);
    EXPECT_EQ(s.slot(3).KwhDay, c.day ? 0 : 1);
    EXPECT_EQ(s.PlantKwhDay, c.day ? 0 : 1);
    EXPECT_EQ(s.PlantKwhMonth, c.month ? 0 : 1);
    EXPECT_EQ(s.PlantKwhYear, c.year ? 0 : 1);
    EXPECT_EQ(s.PlantKwhAll, 1);
  }
}

}  // namespace
}  // namespace qzm::test
