#pragma once
// The points of one day chart: point 0 is the origin, point i >= 1 stands for the slot of
// DayChartFrom:00 + i - 1 (half hours or five minutes). Loads fill it from stored rows, the
// live update after each poll cycle patches one point. The widgets only draw what it holds.

#include <QString>
#include <QTime>

#include <array>

namespace qzm {

enum class SlotSize { HalfHour, FiveMinutes };

class DayChartData {
 public:
  static constexpr int kEntries = 301;

  std::array<int, kEntries> DayChartX{};
  std::array<double, kEntries> DayChartY{};
  std::array<int, kEntries> DayChartYNum{};
  int DayChartCount = 0;
  double CurMaxPower = 0;

  // Zeroes the points and sets the count for the operating window [from, to).
  void Reset(SlotSize size, int from, int to);
  SlotSize Size() const { return size_; }

  // Point of a time of day; 0 when it lies before the first point or after the last (such
  // rows are not drawn).
  int PointOf(const QTime& time) const;

  // A stored row. Mean: the point is the mean of its rows (plant totals of a half hour);
  // Last: a later row of the same slot replaces an earlier one, capped at `cap` when cap > 0.
  // Values <= 0 count as missing data.
  void AddMean(const QTime& time, double value);
  void SetLast(const QTime& time, double value, double cap = 0);
  // After the rows: slots of the points, the means, the largest point.
  void Finish();

  // Live value at `now`: the first point whose slot is now's slot takes it. False when the
  // present slot lies after the last point (nothing changes then). *raisedMax tells whether
  // the value became the new maximum.
  bool LiveUpdate(const QTime& now, double value, bool* raisedMax);

  // Slot label ("6:00", "13:30") of point i when i >= 1 and (i - 1) is a multiple of
  // `every`; empty otherwise.
  QString PointLabel(int i, int every) const;

  int SlotOf(const QTime& time) const;
  int FirstSlot() const;

 private:
  SlotSize size_ = SlotSize::HalfHour;
  int from_ = 6;
};

// Left-axis maximum of a day chart: factor 1.2 after a load, 1.1 for a live value.
double DayAxisMax(double maxValue, double factor);
// Left-axis maximum of a month chart (kWh).
double MonthAxisMax(double maxKwh);
// Left-axis maximum of the chart window's DC-voltage chart.
double DcVoltageAxisMax(double maxVolts);
// Value-label spacing of a chart window day chart at zoom level z.
int ZoomLabelSpacing(int zoomLevel);
// Shifts [min, max] by `percent` of its span (positive: toward larger values).
void ScrollAxisRange(double* min, double* max, double percent);

}  // namespace qzm
