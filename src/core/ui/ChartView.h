#pragma once
// The day and month charts (and the chart window when it is open).

#include <QString>

namespace qzm {

class ChartView {
 public:
  virtual ~ChartView() = default;

  // After a poll cycle: the day chart's new point and the month chart's new bar value.
  virtual void AddDayChartNode() = 0;
  virtual void UpdateMonthChart() = 0;
  // After a status read of an inverter (answered or failed): the chart window's DC-voltage
  // curve follows when that inverter is the charts' subject.
  virtual void InverterAnswered(const QString& inverterId) = 0;
  // Reload today's day chart / this month's chart.
  virtual void GetDayChart() = 0;
  virtual void GetMonthChart() = 0;
};

}  // namespace qzm
