// The energy list read from real year files: the three layouts, the inverters listed, the
// sums in their cells, and the same table from the per-day energy and from the history.

#include "StorageFixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include <functional>

#include "core/EnergyTable.h"
#include "storage/ClosedYearSums.h"
#include "storage/EnergyListReader.h"
#include "support/DatabaseProbe.h"

namespace qzm::test {
namespace {

// The rows of a sheet, cells separated by "|", merged ranges last.
QStringList Dump(const Sheet& s) {
  QStringList rows;
  for (int r = 0; r < s.rows(); ++r) {
    QStringList cells;
    for (int c = 0; c < s.columns(); ++c) cells << s.at(r, c).text;
    rows << cells.join('|');
  }
  for (const SheetMerge& m : s.merges)
    rows << QStringLiteral("merge %1-%2,%3-%4")
                .arg(m.firstRow)
                .arg(m.lastRow)
                .arg(m.firstColumn)
                .arg(m.lastColumn);
  return rows;
}

class EnergyListTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    state.iLanguage = 1;
    state.CurDataYear = 2026;
    dm->SetupDetailCon(dm->OpenYearFile(2026));
    reader = std::make_unique<EnergyListReader>(state, *dm);
    const struct {
      const char* id;
      QDateTime at;
      double kwh;
    } rows[] = {
        {"A1B2", {{2024, 3, 1}, {10, 0}}, 1.25},
        {"A1B2", {{2024, 3, 1}, {10, 5}}, 0.5},
        {"A1B2", {{2024, 3, 31}, {23, 55}}, 0.0001},
        {"C3D4", {{2024, 3, 15}, {12, 0}}, 0.0},  // listed, no energy
        {"C3D4", {{2024, 2, 29}, {23, 55}}, 0.1235},
        {"A1B2", {{2024, 4, 1}, {0, 0}}, 2.0},
        {"E5F6", {{2024, 7, 1}, {9, 0}}, 3.0},
        {"9A00", {{2018, 6, 1}, {10, 0}}, 4.5},
        {"A1B2", {{2026, 1, 2}, {10, 0}}, 1.0},
    };
    for (const auto& r : rows) {
      const QString file = dm->OpenYearFile(r.at.date().year());
      Exec(file, "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)",
           {QString::fromLatin1(r.id), r.at, r.kwh});
    }
  }

  Sheet Read(int year, int month, int lastYear = 2026) {
    EnergySums sums;
    QString error;
    EXPECT_EQ(reader->ReadEnergy(year, month, lastYear, &sums, &error), EnergySource::Ok)
        << error.toStdString();
    return EnergySheet(year, month, lastYear, sums, EnergyTextsOf(state));
  }

  std::unique_ptr<EnergyListReader> reader;
};

struct ListCase {
  int year;
  int month;
  int columns;
  QStringList ids;
  // Expected (row, column, text) cells.
  std::vector<std::tuple<int, int, QString>> cells;
};

TEST_F(EnergyListTest, LayoutsListInvertersAndSums) {
  const ListCase cases[] = {
      // March 2024: 31 days, only the inverters with rows in March.
      {2024,
       3,
       34,
       {"A1B2", "C3D4"},
       {{0, 0, "No."},
        {0, 2, "2024-03"},
        {1, 2, "1"},
        {1, 32, "31"},
        {0, 33, "Sub Amount"},
        {2, 2, "1.75"},
        {2, 32, "0.0001"},
        {2, 33, "1.7501"},
        {3, 16, ""},  // a day of rows without energy stays empty
        {3, 33, ""},
        {4, 1, "Total"},
        {4, 2, "1.75"},
        {4, 33, "1.7501"}}},
      // 2024 by month: every inverter of the file.
      {2024,
       0,
       15,
       {"A1B2", "C3D4", "E5F6"},
       {{0, 2, "2024"},
        {1, 13, "12"},
        {2, 4, "1.7501"},
        {2, 5, "2"},
        {2, 14, "3.7501"},
        {3, 3, "0.1235"},
        {4, 8, "3"},
        {5, 14, "6.8736"}}},
      // All years to 2026: 2016..2026, an inverter known only from the 2018 file.
      {0,
       0,
       14,
       {"9A00", "A1B2", "C3D4", "E5F6"},
       {{0, 2, "2016"},
        {0, 12, "2026"},
        {2, 4, "4.5"},
        {3, 10, "3.7501"},
        {3, 12, "1"},
        {3, 13, "4.7501"},
        {6, 13, "12.3736"}}},
      // A blank year with a month chosen is the years layout too.
      {0, 5, 14, {"9A00", "A1B2", "C3D4", "E5F6"}, {{0, 13, "Sub Amount"}}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
    const Sheet s = Read(c.year, c.month);
    EXPECT_EQ(s.columns(), c.columns);
    ASSERT_EQ(s.rows(), c.ids.size() + 3);
    for (int i = 0; i < c.ids.size(); ++i) {
      EXPECT_EQ(s.at(i + 2, 0).text, QString::number(i + 1));
      EXPECT_EQ(s.at(i + 2, 1).text, c.ids.at(i));
    }
    for (const auto& [r, col, text] : c.cells)
      EXPECT_EQ(s.at(r, col).text, text) << "cell " << r << "," << col;
  }
}

// The per-month and per-day energies kept beside the history give the very table the history
// gives; a file without them (an older installation) is read from the finer table it has,
// down to its history.
TEST_F(EnergyListTest, DayEnergyAndHistoryGiveTheSameTable) {
  const std::pair<int, int> periods[] = {{2024, 3}, {2024, 2}, {2024, 0}, {2026, 1}, {0, 0}};
  std::vector<QStringList> fromDays;
  for (auto [y, m] : periods) fromDays.push_back(Dump(Read(y, m)));

  // Deleting history takes its per-day rows along: the inverter leaves the list.
  Exec(YearFile(2024), "DELETE FROM DETAILHISTORY WHERE MIID = 'E5F6'");
  EXPECT_EQ(Read(2024, 0).rows(), 5);
  Exec(YearFile(2024), "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)",
       {"E5F6", QDateTime({2024, 7, 1}, {9, 0}), 3.0});

  for (const char* table : {"MIMONTHENERGY", "MIDAYENERGY"}) {
    dm->Connect(dm->DetailCon, false);
    for (int year = 2016; year <= 2026; ++year) {
      if (!QFile::exists(YearFile(year))) continue;
      Exec(YearFile(year), QStringLiteral("DROP TRIGGER DETAILHISTORY_%1").arg(table));
      Exec(YearFile(year), QStringLiteral("DROP TABLE %1").arg(table));
    }
    for (size_t i = 0; i < std::size(periods); ++i)
      EXPECT_EQ(Dump(Read(periods[i].first, periods[i].second)), fromDays[i])
          << "without " << table << ": " << periods[i].first << "-" << periods[i].second;
  }
}

// A year without a file has no energy: the list reads it as empty and makes no file for it;
// a file that cannot be read is named with the engine's reason.
TEST_F(EnergyListTest, MissingYearsReadAsEmptyAndMakeNoFile) {
  QFile::remove(YearFile(2019));
  EnergySums sums;
  QString error;
  EXPECT_EQ(reader->ReadEnergy(2019, 3, 2026, &sums, &error), EnergySource::Ok);
  EXPECT_TRUE(sums.ids.isEmpty());
  EXPECT_EQ(reader->ReadEnergy(0, 0, 2026, &sums, &error), EnergySource::Ok);
  EXPECT_EQ(reader->ReadEnergy(2055, 1, 2026, &sums, &error), EnergySource::Ok);
  EXPECT_FALSE(QFile::exists(YearFile(2019)));
  EXPECT_FALSE(QFile::exists(YearFile(2055)));

  QFile damaged(YearFile(2024));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write(QByteArray(4096, 'x'));
  damaged.close();
  EXPECT_EQ(reader->ReadEnergy(2024, 3, 2026, &sums, &error), EnergySource::Failed);
  EXPECT_TRUE(error.contains("2024.fdb")) << error.toStdString();
}

// The years whose sums the system database keeps.
std::vector<int> KeptYears(const QString& sysDb) {
  std::vector<int> years;
  if (QueryRows(sysDb, "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'YEARFILESUMS'")
          .empty())
    return years;
  for (const QVariantList& row :
       QueryRows(sysDb, "SELECT FILEYEAR FROM YEARFILESUMS ORDER BY FILEYEAR"))
    years.push_back(row[0].toInt());
  return years;
}

// A closed year's file is read once; later lists take its sums from the system database and
// leave the file alone while it is unchanged. The current year is always read from its file,
// and so is a past year the recorder still writes to (New Year before the first save).
TEST_F(EnergyListTest, ClosedYearsAreReadOnceWhileTheirFilesStayUnchanged) {
  const QStringList first = Dump(Read(0, 0));
  EXPECT_EQ(KeptYears(install.SysDBFileName), (std::vector<int>{2018, 2024}));
  const auto file2018 = IdentityOf(YearFile(2018));
  const auto file2024 = IdentityOf(YearFile(2024));
  EXPECT_EQ(Dump(Read(0, 0)), first);
  EXPECT_EQ(IdentityOf(YearFile(2018)), file2018) << "2018.fdb was opened";
  EXPECT_EQ(IdentityOf(YearFile(2024)), file2024) << "2024.fdb was opened";

  // The start-up totals open every year file; the kept sums follow the files' new identity.
  ASSERT_TRUE(recorder->LoadEnergyTotals()) << recorder->LastError.toStdString();
  const auto opened2024 = IdentityOf(YearFile(2024));
  EXPECT_NE(opened2024, file2024);
  EXPECT_EQ(Dump(Read(0, 0)), first);
  EXPECT_EQ(IdentityOf(YearFile(2024)), opened2024) << "2024.fdb was read again";

  Exec(YearFile(2026), "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)",
       {"A1B2", QDateTime({2026, 5, 1}, {10, 0}), 2.0});
  EXPECT_EQ(Read(0, 0).at(3, 12).text, "3");

  Exec(install.SysDBFileName, "DELETE FROM YEARFILESUMS");
  dm->SetupDetailCon(YearFile(2024));
  state.CurDataYear = 2024;
  EXPECT_EQ(Dump(Read(0, 0)), Dump(Read(0, 0)));
  EXPECT_EQ(KeptYears(install.SysDBFileName), (std::vector<int>{2018}));
}

// Whatever happened to the file or to the kept copy, the list shows what the files hold.
TEST_F(EnergyListTest, StaleDamagedOrMissingKeptSumsGiveTheFilesSums) {
  const QString file = YearFile(2024);
  const QString older = file + ".older";
  ASSERT_TRUE(QFile::copy(file, older));
  const auto addRow = [&] {
    Exec(file, "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)",
         {"E5F6", QDateTime({2024, 8, 1}, {9, 0}), 5.0});
  };
  // The older copy written over the file in place, with the file's times set back to the
  // nanosecond: what a restore by `cp -p` onto the file does.
  const auto restoreInPlace = [&] {
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    QFile source(older), target(file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly) && target.open(QIODevice::ReadWrite));
    target.write(source.readAll());
    target.resize(source.size());
    target.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
  };
  const auto replace = [&] {
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(older, file));
  };
  const auto sys = [&](const char* sql) { return [=, this] { Exec(install.SysDBFileName, sql); }; };
  const struct {
    const char* what;
    std::function<void()> before, change;
    bool changesSums;
  } cases[] = {
      {"a history row added to the file", {}, addRow, true},
      {"a history row added, then the start-up totals opened the file",
       {},
       [&] {
         addRow();
         EXPECT_TRUE(recorder->LoadEnergyTotals());
       },
       true},
      {"an older copy restored in place, its time set back", addRow, restoreInPlace, true},
      {"the file replaced by an older copy", addRow, replace, true},
      {"kept sums that do not parse", {}, sys("UPDATE YEARFILESUMS SET SUMS = 'x'"), false},
      {"kept sums of another state of the file",
       {},
       sys("UPDATE YEARFILESUMS SET SUMS = 'A1B2\t2024\t99\n', FILECHANGED = FILECHANGED - 1"),
       false},
      {"no table, as in an installation made before", {}, sys("DROP TABLE YEARFILESUMS"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    replace();  // each case from the fixture's files
    if (c.before) c.before();
    const QStringList kept = Dump(Read(0, 0));
    ASSERT_EQ(KeptYears(install.SysDBFileName), (std::vector<int>{2018, 2024}));
    c.change();
    const QStringList shown = Dump(Read(0, 0));
    Exec(install.SysDBFileName, "DELETE FROM YEARFILESUMS");
    EXPECT_EQ(shown, Dump(Read(0, 0)));
    EXPECT_EQ(shown != kept, c.changesSums);
  }
}

// Initialize System forgets the kept sums with the history.
TEST_F(EnergyListTest, InitializeSystemForgetsTheKeptSums) {
  Read(0, 0);
  ASSERT_EQ(KeptYears(install.SysDBFileName), (std::vector<int>{2018, 2024}));
  ASSERT_TRUE(settings->EraseAll()) << settings->LastError.toStdString();
  EXPECT_TRUE(KeptYears(install.SysDBFileName).empty());
  EXPECT_EQ(Read(0, 0).rows(), 3);  // headers and the total only
}

}  // namespace
}  // namespace qzm::test
