/*
 * Keeps one month's daily energy bars and their running maximum, which grows with new values and
 * falls back only on Reset.
 */
#include "MonthChartData.h"

#include <QDate>

namespace qzm {

void MonthChartData::Reset(int year, int month) {
  year_ = year;
  month_ = month;
  const int days = QDate(year, month, 1).daysInMonth();
  // One extra element holds bar 0. An invalid month has 0 days, so every later day is rejected.
  Bars.assign(static_cast<std::size_t>(std::max(days, 0) + 1), 0.0);
  CurMaxPowerKWH = 0;
}

void MonthChartData::SetDay(int day, double kwh) {
  if (day < 1 || day > Days()) return;
  if (kwh > CurMaxPowerKWH) CurMaxPowerKWH = kwh;
  Bars[static_cast<std::size_t>(day)] = kwh;
}

bool MonthChartData::LiveUpdate(int day, double kwh) {
  if (day < 1 || day > Days()) return false;
  Bars[static_cast<std::size_t>(day)] = kwh;
  if (kwh <= CurMaxPowerKWH) return false;
  CurMaxPowerKWH = kwh;
  return true;
}

QString MonthChartData::BarLabel(int i) const {
  return QString::number(i == 0 ? year_ : i);
}

}  // namespace qzm
