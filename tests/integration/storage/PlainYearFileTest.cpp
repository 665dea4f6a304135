// A year file that an earlier installation or a restored backup left: the plain history
// tables without this station's indexes, per-day tables and triggers. It gives the charts,
// the energy list and the start-up totals of the station's own file with the same rows; it
// is converted to the station's layout on its first open in a run (YearFileConversionTest),
// and no read names an index it lacks.

#include "StorageFixture.h"

#include <QFile>

#include "core/EnergyTable.h"
#include "storage/EnergyListReader.h"
#include "storage/HistoryReads.h"
#include "storage/YearFileConverter.h"
#include "support/DatabaseProbe.h"
#include "support/PlainYearFile.h"

namespace qzm::test {
namespace {

const QStringList kIds = {"2B00", "4A00"};

class PlainYearFileTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    ListInverters(kIds);
  }

  // Five days of history up to today (15 June 2026) of two inverters and the plant, with
  // rows on the edges of the days, and a day of the year before in its own file.
  void Fill(const QString& file, int year = 2026) {
    std::vector<QVariantList> history, totals;
    int n = 0;
    for (int day = 11; day <= 15; ++day) {
      for (const QTime& t : {QTime(0, 0), QTime(10, 5), QTime(12, 0), QTime(23, 55)}) {
        const QDateTime at(QDate(year, 6, day), t);
        ++n;
        for (int i = 0; i < kIds.size(); ++i)
          history.push_back({kIds[i], at, 10.0 * n + i, 0.0013 * n + 0.0001 * i, 30.0 + n});
        totals.push_back({at, 20.0 * n + 1, 0.0026 * n + 0.0001});
      }
    }
    ExecRows(file,
             "INSERT INTO DETAILHISTORY(MIID, MIMODEL, MIDATE, MIPOWERFIVE, MIPOWERKWHFIVE, "
             "MIPOWERVDC) VALUES (?, 1, ?, ?, ?, ?)",
             history);
    ExecRows(file, "INSERT INTO TOTALPOWER(MIDATE, MIPOWERFIVE, MIPOWERKWHFIVE) VALUES (?, ?, ?)",
             totals);
  }

  // Everything the station shows from the year files, one line per figure.
  QStringList Shown() {
    QStringList lines;
    const auto number = [](double v) { return QString::number(v, 'g', 15); };
    EXPECT_TRUE(settings->LoadSettings()) << settings->LastError.toStdString();
    lines << "totals " + number(state.PlantKwhDay) + " " + number(state.PlantKwhMonth) + " " +
                 number(state.PlantKwhYear) + " " + number(state.PlantKwhAll);
    for (int k = 1; k <= state.MaxInverterNum; ++k)
      lines << state.slot(k).InverterID + " today " + number(state.slot(k).KwhDay);

    HistoryReads reads(state, *dm);
    for (int year : {2025, 2026})
      for (int day = 11; day <= 15; ++day)
        for (const auto& [id, column] : {std::pair{QString(), Measurement::AcPower},
                                         std::pair{QString("2B00"), Measurement::AcPower},
                                         std::pair{QString("4A00"), Measurement::DcVoltage}}) {
          std::vector<TimedValue> rows;
          EXPECT_EQ(reads.ReadDay(QDate(year, 6, day), id, column, &rows), ReadOutcome::Ok)
              << reads.LastError.toStdString();
          QString line = QStringLiteral("day %1-%2 %3:").arg(year).arg(day).arg(id);
          for (const TimedValue& r : rows) line += " " + r.time.toString() + "=" + number(r.value);
          lines << line;
        }
    for (const QString& id : {QString(), QString("2B00")}) {
      std::vector<double> days;
      EXPECT_EQ(reads.ReadMonth(2026, 6, id, &days), ReadOutcome::Ok);
      QString line = "month " + id + ":";
      for (double d : days) line += " " + number(d);
      lines << line;
    }

    EnergyListReader list(state, *dm);
    for (const auto& [year, month] : {std::pair{2026, 6}, std::pair{2026, 0}, std::pair{0, 0}}) {
      EnergySums sums;
      QString error;
      EXPECT_EQ(list.ReadEnergy(year, month, 2026, &sums, &error), EnergySource::Ok)
          << error.toStdString();
      const Sheet sheet = EnergySheet(year, month, 2026, sums, EnergyTextsOf(state));
      for (int r = 0; r < sheet.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < sheet.columns(); ++c) cells << sheet.at(r, c).text;
        lines << QStringLiteral("list %1-%2 ").arg(year).arg(month) + cells.join('|');
      }
    }
    return lines;
  }

  QStringList Indexes(int year) {
    QStringList names;
    for (const QVariantList& row :
         Rows(YearFile(year),
              "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
              "ORDER BY 1"))
      names << row[0].toString();
    return names;
  }

  int LinesWith(const QString& text) const {
    int n = 0;
    for (const auto& line : ui.log) n += line.text.contains(text);
    return n;
  }
};

TEST_F(PlainYearFileTest, GivesTheChartsListAndTotalsOfTheStationsOwnFile) {
  for (int year : {2025, 2026}) Fill(dm->OpenYearFile(year), year);
  const QStringList own = Shown();
  ASSERT_TRUE(own.contains("2B00 today 0.0962")) << own.join('\n').toStdString();

  // The same rows in plain files, as a restored backup of an earlier installation brings them.
  Restart();
  for (int year : {2025, 2026}) {
    ASSERT_TRUE(QFile::remove(YearFile(year)));
    QString error;
    ASSERT_TRUE(CreatePlainYearFile(YearFile(year), &error)) << error.toStdString();
    Fill(YearFile(year), year);
  }
  ui.log.clear();
  const QStringList plain = Shown();
  EXPECT_EQ(plain, own);

  // Each file was brought to the station's layout once, in the background, and the status
  // log said so.
  for (int year : {2025, 2026}) {
    ASSERT_TRUE(!dm->Conversions() || dm->Conversions()->Wait(60000));
    QCoreApplication::processEvents();
    const QStringList indexes = Indexes(year);
    for (const char* index :
         {"IDX_DETAILHISTORY_DATE", "IDX_DETAILHISTORY_ID_DATE", "IDX_TOTALPOWER_DATE"})
      EXPECT_TRUE(indexes.contains(index)) << year << " " << index;
    const QString file = QDir::toNativeSeparators(YearFile(year));
    EXPECT_EQ(LinesWith(file + " has the layout of an earlier installation"), 1) << year;
    EXPECT_EQ(LinesWith(file + " was brought to the current layout in"), 1) << year;
  }
  Restart();
  ui.log.clear();
  EXPECT_EQ(Shown(), own);
  EXPECT_EQ(LinesWith("layout"), 0);

  // An index gone while the station runs is not made again in this run; the reads do without.
  dm->ConnectDetail(false);
  Exec(YearFile(2026), "DROP INDEX IDX_DETAILHISTORY_ID_DATE");
  EXPECT_EQ(Shown(), own);
}

}  // namespace
}  // namespace qzm::test
