/*
 * Builds a sheet of energy per inverter over the days of a month, the months of a year or a run of
 * years, with a subtotal for each row and a total for each column. LayoutOf picks the layout,
 * columnOf maps a period to its column, and rows follow the sorted IDs. Amounts are added as whole
 * ten-thousandths, and zero sums leave their cells unset. Column widths come last because they are
 * measured on the finished texts.
 */
#include "EnergyTable.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "Conversions.h"
#include "NumberText.h"
#include "SharedState.h"
#include "core/Texts.h"

namespace qzm {

namespace {

// Energies are added in fixed point (x10000) so a column of rounded values sums exactly.
qint64 Units(double kwh) {
  return std::llround(kwh * 10000.0);
}

void SetUnits(Sheet& sheet, int row, int column, qint64 units) {
  const double value = static_cast<double>(units) / 10000.0;
  sheet.setNumber(row, column, value, Written(value));
}

void SetHeaderNumber(Sheet& sheet, int row, int column, int value) {
  sheet.setNumber(row, column, value, QString::number(value), true);
}

}  // namespace

EnergyLayout LayoutOf(int year, int month) {
  // Year 0 selects the years layout whatever the month is.
  if (year == 0) return EnergyLayout::Years;
  return month == 0 ? EnergyLayout::Months : EnergyLayout::Days;
}

EnergyTexts EnergyTextsOf(const SystemSettings& settings) {
  return {LangText(settings, Txt::RowNumber), LangText(settings, Txt::Total),
          LangText(settings, Txt::Subtotal), LangText(settings, Txt::EnergyHealthColumn),
          LangText(settings, Txt::EnergyToPeersColumn)};
}

Sheet EnergySheet(int year, int month, int lastYear, const EnergySums& sums,
                  const EnergyTexts& texts, const EnergyHealthByID* health) {
  const EnergyLayout layout = LayoutOf(year, month);
  int dataColumns = 12;
  if (layout == EnergyLayout::Days) dataColumns = QDate(year, month, 1).daysInMonth();
  // A lastYear before kFirstListYear gives no data columns instead of a negative count.
  if (layout == EnergyLayout::Years) dataColumns = std::max(0, lastYear - kFirstListYear + 1);
  // Column of a day, month or year.
  const auto columnOf = [&](int key) {
    // Days and months count from 1 and years from kFirstListYear; either way the first period
    // lands on kEnergyFixedColumns.
    return layout == EnergyLayout::Years ? key - kFirstListYear + kEnergyFixedColumns
                                         : key + kEnergyFixedColumns - 1;
  };

  QStringList ids(sums.ids.cbegin(), sums.ids.cend());
  std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });

  // The subtotal follows the two leading columns and the data: a 30-day month gives sub 32 and C
  // 33, or 35 with the health columns.
  const int sub = dataColumns + 2;
  const int C = sub + 1 + (health ? 2 : 0);
  // Two header rows and the totals row are added to the inverters, so 4 inverters give 7 rows with
  // the totals in row 6.
  const int R = static_cast<int>(ids.size()) + 3;
  const int total = R - 1;
  Sheet sheet(R, C);

  // Header rows: "No.", "ID" and "Sub Amount" span both rows.
  sheet.setText(0, 0, texts.no, true);
  sheet.setText(0, 1, QStringLiteral("ID"), true);
  sheet.setText(0, sub, texts.subAmount, true);
  for (int c : {0, 1, sub}) sheet.merges << SheetMerge{0, 1, c, c};
  if (health) {
    sheet.setText(0, sub + 1, texts.health, true);
    sheet.setText(0, sub + 2, texts.toPeers, true);
    for (int c : {sub + 1, sub + 2}) sheet.merges << SheetMerge{0, 1, c, c};
  }
  if (layout == EnergyLayout::Years) {
    for (int y = kFirstListYear; y <= lastYear; ++y) {
      SetHeaderNumber(sheet, 0, columnOf(y), y);
      sheet.merges << SheetMerge{0, 1, columnOf(y), columnOf(y)};
    }
  } else {
    if (layout == EnergyLayout::Days)
      sheet.setText(0, 2, QString::number(year) + QLatin1Char('-') + PadInt(month, 2), true);
    else
      SetHeaderNumber(sheet, 0, 2, year);
    if (dataColumns > 1) sheet.merges << SheetMerge{0, 0, 2, sub - 1};
    for (int k = 1; k <= dataColumns; ++k) SetHeaderNumber(sheet, 1, columnOf(k), k);
  }

  // One row per inverter, then the totals.
  QVector<qint64> columnUnits(C, 0);
  for (int i = 0; i < ids.size(); ++i) {
    const int row = i + kEnergyHeaderRows;
    sheet.setNumber(row, 0, i + 1, QString::number(i + 1), true);
    sheet.setText(row, 1, ids.at(i), true);
    qint64 rowUnits = 0;
    const QMap<int, double> values = sums.kwh.value(ids.at(i));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      const int column = columnOf(it.key());
      // Keys outside the data columns are skipped, so they can neither overwrite the subtotal nor
      // enter a sum. The negated comparison also drops NaN along with zero and negative values.
      if (column < kEnergyFixedColumns || column >= sub || !(it.value() > 0)) continue;
      const qint64 units = Units(RoundTo(4, it.value()));
      SetUnits(sheet, row, column, units);
      rowUnits += units;
      columnUnits[column] += units;
    }
    if (rowUnits > 0) SetUnits(sheet, row, sub, rowUnits);
    // The subtotal column collects the grand total, which the totals loop writes because it runs
    // up to and including sub.
    columnUnits[sub] += rowUnits;
    if (health)
      if (const auto h = health->constFind(ids.at(i)); h != health->constEnd()) {
        sheet.setText(row, sub + 1, h->classText, true);
        // An inverter may have a health class but no ratio; its percent cell then stays unset. A
        // ratio of 0.974 is shown as 97.
        if (h->ratio) {
          const int percent = static_cast<int>(std::lround(*h->ratio * 100));
          sheet.setNumber(row, sub + 2, percent, QString::number(percent));
        }
      }
  }
  sheet.setText(total, 1, texts.total, true);
  for (int c = kEnergyFixedColumns; c <= sub; ++c)
    if (columnUnits[c] > 0) SetUnits(sheet, total, c, columnUnits[c]);

  // Widths in characters: the longest text of each column and a little room.
  for (int c = 0; c < C; ++c) {
    int width = 0;
    for (int r = 0; r < R; ++r) {
      // A text spanning several columns does not widen the first one.
      if (r == 0 && c == 2 && layout != EnergyLayout::Years && dataColumns > 1) continue;
      width = std::max(width, static_cast<int>(sheet.at(r, c).text.size()));
    }
    sheet.widths[c] = width + 2;
  }
  return sheet;
}

}  // namespace qzm
