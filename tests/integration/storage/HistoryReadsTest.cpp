// The charts' history reads on real year files: a half-open MIDATE range selects exactly the
// rows the station's EXTRACT statements select, past years go through their own file, and a
// year file that cannot be made is reported.

#include "StorageFixture.h"

#include <QFile>

#include "storage/HistoryReads.h"

namespace qzm::test {
namespace {

// Fixture for comparing HistoryReads with plain SQL on the same year file. A test fills a year
// with FillYear, reads it through reads, and checks the result against a query or against known
// row counts.
class HistoryReadsTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    // Must succeed before any read, since the reader works on this state. If it fails, googletest
    // skips the test body but still runs TearDown, where resetting the empty pointer does nothing.
    ASSERT_TRUE(settings->LoadSettings());  // current year 2026 on DetailCon
    reads = std::make_unique<HistoryReads>(state, *dm);
  }
  void TearDown() override {
    // The reader was built on state and dm, so it goes before the base fixture takes its own parts
    // down.
    reads.reset();
    StorageTest::TearDown();
  }

  // History rows of two inverters and the plant row around the edges of 15 June and of June.
  void FillYear(int year) {
    const QString file = YearFile(year);
    ASSERT_FALSE(dm->OpenYearFile(year).isEmpty());
    // Each limit has a row just before it and one exactly on it, so a range that is off at either
    // end changes the result. 15 June holds stamps 4 to 7, with 10:05 twice to test repeated
    // times.
    const QDateTime stamps[] = {At(year, 5, 31, 23, 55), At(year, 6, 1, 0, 0),
                                At(year, 6, 14, 23, 55), At(year, 6, 15, 0, 0),
                                At(year, 6, 15, 10, 5),  At(year, 6, 15, 10, 5),
                                At(year, 6, 15, 23, 55), At(year, 6, 16, 0, 0),
                                At(year, 6, 30, 23, 55), At(year, 7, 1, 0, 0)};
    int n = 0;
    for (const QDateTime& t : stamps) {
      ++n;
      for (const char* id : {"2B00", "4A00"}) {
        // Each measurement gets its own values, so reading the wrong column shows: stamp 4 stores
        // 40 for power, 34 and 5 for DC voltage and current, 234 and 4.5 for AC.
        Exec(file,
             "INSERT INTO DETAILHISTORY(MIID, MIMODEL, MIDATE, MIPOWERFIVE, MIPOWERKWHFIVE, "
             "MIPOWERVDC, MIPOWERADC, MIPOWERVAC, MIPOWERAAC) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?)",
             {id, t, 10.0 * n, 0.001 * n, 30.0 + n, 1.0 + n, 230.0 + n, 0.5 + n});
      }
      // The plant row is the sum of the two inverters, 20n against 10n each.
      Exec(file, "INSERT INTO TOTALPOWER(MIDATE, MIPOWERFIVE, MIPOWERKWHFIVE) VALUES (?, ?, ?)",
           {t, 20.0 * n, 0.002 * n});
    }
  }
  static QDateTime At(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
  }

  std::unique_ptr<HistoryReads> reads;
};

TEST_F(HistoryReadsTest, DayRowsEqualTheExtractStatements) {
  FillYear(2026);
  struct Case {
    QString id;
    Measurement column;
    QString expected;  // the station's own statement
  };
  const QString single =
      "SELECT MIDATE,%1 AS MIPOWER FROM DETAILHISTORY WHERE  MIID='2B00' AND  EXTRACT(YEAR FROM "
      "MIDATE)=2026 AND EXTRACT(MONTH FROM MIDATE)=6 AND EXTRACT(DAY FROM MIDATE)=15 ORDER BY "
      "MIDATE";
  // An empty id means the whole plant, whose repeated times are averaged: 100 and 120 at 10:05
  // become one row of 110. The id with blanks around it must find the same inverter as the bare
  // one.
  const Case cases[] = {
      {"", Measurement::AcPower,
       "SELECT MIDATE,AVG(MIPOWERFIVE) AS MIPOWER FROM TOTALPOWER WHERE EXTRACT(YEAR FROM "
       "MIDATE)=2026 AND EXTRACT(MONTH FROM MIDATE)=6 AND EXTRACT(DAY FROM MIDATE)=15 GROUP BY "
       "MIDATE ORDER BY MIDATE"},
      {" 2B00 ", Measurement::AcPower, single.arg("MIPOWERFIVE")},
      {"2B00", Measurement::DcVoltage, single.arg("MIPOWERVDC")},
      {"2B00", Measurement::DcCurrent, single.arg("MIPOWERADC")},
      {"2B00", Measurement::AcVoltage, single.arg("MIPOWERVAC")},
      {"2B00", Measurement::AcCurrent, single.arg("MIPOWERAAC")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    std::vector<TimedValue> rows;
    ASSERT_EQ(reads->ReadDay(QDate(2026, 6, 15), c.id, c.column, &rows), ReadOutcome::Ok)
        << reads->LastError.toStdString();
    const auto expected = Rows(YearFile(2026), c.expected);
    // Stops here on a size mismatch, because the loop below indexes both lists together.
    ASSERT_EQ(rows.size(), expected.size());
    // Two empty results would also agree, so the day must have rows: three for the plant, four for
    // an inverter.
    ASSERT_FALSE(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].time, expected[i][0].toDateTime().time());
      EXPECT_DOUBLE_EQ(rows[i].value, expected[i][1].toDouble());
    }
  }
}

TEST_F(HistoryReadsTest, MonthDaysEqualTheExtractStatements) {
  FillYear(2026);
  const QString total =
      "SELECT Extract(DAY FROM MIDATE) as MIDAY,SUM(MIPOWERKWHFIVE) AS MIPOWERKWH FROM "
      "TOTALPOWER WHERE Extract(YEAR FROM MIDATE)=2026 AND Extract(MONTH FROM MIDATE)=6 GROUP BY "
      "MIDAY ORDER BY MIDAY";
  const QString single =
      "SELECT Extract(DAY FROM MIDATE) as MIDAY,SUM(MIPOWERKWHFIVE) AS MIPOWERKWH FROM "
      "DETAILHISTORY WHERE Extract(YEAR FROM MIDATE)=2026 AND Extract(MONTH FROM MIDATE)=6 AND "
      "MIID='4A00' GROUP BY MIDAY ORDER BY MIDAY";
  for (const auto& [id, sql] : {std::pair{QString(), total}, std::pair{QString("4A00"), single}}) {
    std::vector<double> days;
    ASSERT_EQ(reads->ReadMonth(2026, 6, id, &days), ReadOutcome::Ok);
    ASSERT_EQ(days.size(), 31u);  // index 0 unused, June has 30 days
    // The query returns no row for a day without history, so those days keep the zero set here.
    std::vector<double> expected(31, 0.0);
    for (const QVariantList& row : Rows(YearFile(2026), sql))
      expected[row[0].toUInt()] = row[1].toDouble();
    // Compared with a tolerance because adding doubles in another order can change the last
    // digits.
    for (std::size_t d = 1; d < days.size(); ++d) EXPECT_NEAR(days[d], expected[d], 1e-9) << d;
    // The first and last day of June must be counted, from the rows at 1 June 00:00 and 30 June
    // 23:55.
    EXPECT_GT(days[1], 0);
    EXPECT_GT(days[30], 0);
  }
}

TEST_F(HistoryReadsTest, PastYearsUseTheirOwnFileAndLetItGo) {
  FillYear(2024);
  std::vector<TimedValue> rows;
  ASSERT_EQ(reads->ReadDay(QDate(2024, 6, 15), "4A00", Measurement::AcPower, &rows),
            ReadOutcome::Ok);
  // The four rows are 00:00, 10:05 twice and 23:55. The rows at 23:55 the day before and 00:00 the
  // day after stay out.
  EXPECT_EQ(rows.size(), 4u);
  // The connection to a past year's file must be closed once the read returns; MonthCon is held to
  // the same rule below.
  EXPECT_FALSE(dm->DayCon.isOpen());
  std::vector<double> days;
  ASSERT_EQ(reads->ReadMonth(2024, 6, "", &days), ReadOutcome::Ok);
  EXPECT_GT(days[15], 0);
  EXPECT_FALSE(dm->MonthCon.isOpen());
  // The current year's file is untouched by these reads.
  ASSERT_EQ(reads->ReadDay(QDate(2026, 6, 15), "4A00", Measurement::AcPower, &rows),
            ReadOutcome::Ok);
  // Only 2024 was filled, so the 2026 read finds nothing, and it must also clear the four rows
  // left in the vector.
  EXPECT_TRUE(rows.empty());
}

TEST_F(HistoryReadsTest, AYearWithoutAFileReadsEmptyAndMakesNone) {
  QFile::remove(YearFile(2019));
  // Starts with one entry so that an empty vector afterwards proves the read cleared it.
  std::vector<TimedValue> rows{{QTime(1, 0), 1}};
  EXPECT_EQ(reads->ReadDay(QDate(2019, 3, 1), "", Measurement::AcPower, &rows), ReadOutcome::Ok);
  EXPECT_TRUE(rows.empty());
  std::vector<double> days;
  EXPECT_EQ(reads->ReadMonth(2019, 3, "2B00", &days), ReadOutcome::Ok);
  // The size follows the calendar even without a file: 31 days of March plus the unused index 0.
  EXPECT_EQ(days.size(), 32u);
  EXPECT_FALSE(QFile::exists(YearFile(2019)));
}

}  // namespace
}  // namespace qzm::test
