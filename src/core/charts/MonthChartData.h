#pragma once
// The bars of one month chart: bar i (1 .. days) is day i of the month, bar 0 an empty origin
// bar labelled with the year.

#include <QString>

#include <vector>

namespace qzm {

class MonthChartData {
 public:
  void Reset(int year, int month);
  int Year() const { return year_; }
  int Month() const { return month_; }
  int Days() const { return static_cast<int>(Bars.size()) - 1; }

  // A day's energy from a load; days outside the month are ignored.
  void SetDay(int day, double kwh);
  // Today's live value; true when it became the new maximum (the axis follows).
  bool LiveUpdate(int day, double kwh);
  // "2024" for bar 0, the day number for the others.
  QString BarLabel(int i) const;

  std::vector<double> Bars;
  double CurMaxPowerKWH = 0;

 private:
  int year_ = 0;
  int month_ = 0;
};

}  // namespace qzm
