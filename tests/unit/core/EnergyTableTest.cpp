// The energy list's arithmetic: layouts, rounding to 4 decimals, empty cells, subtotals and
// totals, merged headers.

#include <gtest/gtest.h>

#include "core/EnergyTable.h"

namespace qzm {
namespace {

// Sets only the first three texts; the health test further down supplies two more for its extra
// columns.
const EnergyTexts kTexts{"No.", "Total", "Sub Amount"};

// Builds sums for a single inverter. The map keys are days, months or years, depending on the
// layout asked for. The id goes into both members because ids decides which rows exist, while kwh
// only fills them.
EnergySums One(const QString& id, QMap<int, double> values) {
  EnergySums s;
  s.ids.insert(id);
  s.kwh[id] = values;
  return s;
}

TEST(EnergyTableTest, ValuesRoundHalfUpAndZeroSumsStayEmpty) {
  // A positive value below half a unit shows as "0" but adds nothing, so its subtotal is empty.
  // Zero and negative values leave the cell empty. Trailing zeros are cut: 12345.6789 + 0.0001
  // gives "12345.679".
  const struct {
    QMap<int, double> days;
    QString day1, day2, subtotal;
  } cases[] = {
      {{{1, 0.00004}}, "0", "", ""},  // shows 0, adds nothing
      {{{1, 0.00005}}, "0.0001", "", "0.0001"},
      {{{1, 1.23456}}, "1.2346", "", "1.2346"},
      {{{1, 0.1}, {2, 0.2}}, "0.1", "0.2", "0.3"},
      {{{1, 12345.6789}, {2, 0.0001}}, "12345.6789", "0.0001", "12345.679"},
      {{{1, -1.0}, {2, 0.0}}, "", "", ""},
  };
  for (const auto& c : cases) {
    // March has 31 days, so day 1 is in column 2, day 31 in column 32 and the subtotal in column
    // 33. Rows 0 and 1 are headers, row 2 the inverter and row 3 the totals.
    const Sheet s = EnergySheet(2024, 3, 2026, One("A1B2", c.days), kTexts);
    SCOPED_TRACE(c.day1.toStdString());
    EXPECT_EQ(s.at(2, 2).text, c.day1);
    EXPECT_EQ(s.at(2, 3).text, c.day2);
    EXPECT_EQ(s.at(2, 33).text, c.subtotal);
    // With one inverter the totals repeat its row.
    EXPECT_EQ(s.at(3, 33).text, c.subtotal);
    // A cell showing "0" contributes nothing, so the total below it is empty instead of "0".
    EXPECT_EQ(s.at(3, 2).text, s.at(2, 2).text == "0" ? QString() : s.at(2, 2).text);
  }
}

TEST(EnergyTableTest, ShapeOfEachLayout) {
  // Columns are two fixed ones, one per period and the subtotal: 2 + 31 + 1 = 34 for March, 2 + 12
  // + 1 = 15 for a whole year. Year 0 lists the years from 2016 to lastYear, so 2017 gives 2 + 2 +
  // 1 = 5. There each year heading spans both header rows, while the other layouts have one
  // heading across all periods.
  const struct {
    int year, month, lastYear, columns;
    QString header;
    std::vector<SheetMerge> merges;
  } cases[] = {
      {2024, 3, 2026, 34, "2024-03", {{0, 1, 0, 0}, {0, 1, 1, 1}, {0, 1, 33, 33}, {0, 0, 2, 32}}},
      {2024, 2, 2026, 32, "2024-02", {{0, 1, 0, 0}, {0, 1, 1, 1}, {0, 1, 31, 31}, {0, 0, 2, 30}}},
      {2023, 2, 2026, 31, "2023-02", {{0, 1, 0, 0}, {0, 1, 1, 1}, {0, 1, 30, 30}, {0, 0, 2, 29}}},
      {2024, 0, 2026, 15, "2024", {{0, 1, 0, 0}, {0, 1, 1, 1}, {0, 1, 14, 14}, {0, 0, 2, 13}}},
      {0,
       0,
       2017,
       5,
       "2016",
       {{0, 1, 0, 0}, {0, 1, 1, 1}, {0, 1, 4, 4}, {0, 1, 2, 2}, {0, 1, 3, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header.toStdString());
    // Without inverters the sheet still has its two header rows and the totals row.
    const Sheet s = EnergySheet(c.year, c.month, c.lastYear, {}, kTexts);
    EXPECT_EQ(s.columns(), c.columns);
    EXPECT_EQ(s.rows(), 3);
    EXPECT_EQ(s.at(0, 2).text, c.header);
    EXPECT_EQ(s.at(2, 1).text, "Total");
    // Stops here on a mismatch, since the loop indexes both lists with the same counter.
    ASSERT_EQ(s.merges.size(), c.merges.size());
    for (size_t i = 0; i < c.merges.size(); ++i) {
      EXPECT_EQ(s.merges[i].firstRow, c.merges[i].firstRow);
      EXPECT_EQ(s.merges[i].lastRow, c.merges[i].lastRow);
      EXPECT_EQ(s.merges[i].firstColumn, c.merges[i].firstColumn);
      EXPECT_EQ(s.merges[i].lastColumn, c.merges[i].lastColumn);
    }
    // Header rows and the fixed columns are centred, the values are not.
    EXPECT_TRUE(s.at(0, 0).centred);
    EXPECT_FALSE(s.at(2, 2).centred);
  }
}

TEST(EnergyTableTest, RowsInIdOrderWithColumnTotals) {
  EnergySums sums;
  // Given out of order on purpose. B000 has no energy at all but still gets a row, with an empty
  // subtotal.
  sums.ids = {"c3d4", "B000", "A1B2"};
  sums.kwh["A1B2"] = {{2016, 1.5}, {2026, 0.25}, {2015, 9.0}, {2030, 9.0}};  // outside: ignored
  sums.kwh["c3d4"] = {{2016, 2.5}};
  const Sheet s = EnergySheet(0, 0, 2026, sums, kTexts);
  ASSERT_EQ(s.rows(), 6);
  EXPECT_EQ(s.at(2, 1).text, "A1B2");
  EXPECT_EQ(s.at(3, 1).text, "B000");
  EXPECT_EQ(s.at(4, 1).text, "c3d4");
  // 2016 is column 2 and 2026 column 12, so the subtotal is column 13. Here it is 1.5 + 0.25 =
  // 1.75, without the 9.0 of 2015 and 2030.
  EXPECT_EQ(s.at(2, 13).text, "1.75");
  EXPECT_EQ(s.at(3, 13).text, "");
  // Totals run down the columns: 1.5 + 2.5 = 4 for 2016, and 4 + 0.25 = 4.25 overall.
  EXPECT_EQ(s.at(5, 2).text, "4");
  EXPECT_EQ(s.at(5, 12).text, "0.25");
  EXPECT_EQ(s.at(5, 13).text, "4.25");
  // Numbers are numbers for the writers; IDs stay texts.
  EXPECT_EQ(s.at(5, 13).kind, SheetCell::Number);
  EXPECT_DOUBLE_EQ(s.at(5, 13).number, 4.25);
  EXPECT_EQ(s.at(3, 0).kind, SheetCell::Number);
  EXPECT_EQ(s.at(3, 1).kind, SheetCell::Text);
}

}  // namespace
}  // namespace qzm

namespace qzm {
namespace {

TEST(EnergyTableTest, HealthColumnsFollowTheSubAmount) {
  EnergySums sums;
  for (const char* id : {"2001", "2002", "2003"}) {
    sums.ids.insert(id);
    sums.kwh[id] = {{1, 1.5}};
  }
  const EnergyTexts texts{"No.", "Total", "Sub Amount", "Health", "To peers %"};
  // Covers a full judgement, one without a ratio, and inverter 2003 with no entry. The ratio is
  // shown as a whole percentage, so 0.694 becomes "69".
  const EnergyHealthByID health = {{"2001", {"low", 0.694}}, {"2002", {"unknown", std::nullopt}}};
  const Sheet s = EnergySheet(2026, 0, 2026, sums, texts, &health);
  ASSERT_EQ(s.columns(), 2 + 12 + 1 + 2);
  EXPECT_EQ(s.at(0, 15).text, "Health");
  EXPECT_EQ(s.at(0, 16).text, "To peers %");
  // Rows 2 to 4 are the inverters, row 5 the totals, which carry no judgement.
  const struct {
    int row;
    const char *cls, *ratio;
  } rows[] = {{2, "low", "69"}, {3, "unknown", ""}, {4, "", ""}, {5, "", ""}};
  for (const auto& r : rows) {
    EXPECT_EQ(s.at(r.row, 15).text, r.cls) << r.row;
    EXPECT_EQ(s.at(r.row, 16).text, r.ratio) << r.row;
  }
  EXPECT_EQ(s.at(5, 14).text, "4.5") << "the totals stay where they were";
  EXPECT_EQ(s.at(2, 16).kind, SheetCell::Number);
  // Without the station's judgement the list ends at the sub amount, as before.
  EXPECT_EQ(EnergySheet(2026, 0, 2026, sums, texts).columns(), 15);
}

}  // namespace
}  // namespace qzm
