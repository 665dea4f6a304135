#pragma once
// The five per-inverter measurement windows are one design with different constants: the
// stored column, the texts, the range that is drawn, the text listed for a value out of
// range and the left-axis rules. The rated power r of the inverter's model enters the AC
// power row.

#include "DayChartData.h"

#include <QString>

#include <vector>

namespace qzm {

enum class Measurement { DcVoltage, DcCurrent, AcPower, AcVoltage, AcCurrent };

struct MeasurementFamily {
  Measurement kind;
  const char* instanceName;  // "DCVolChartForm", ...
  int titleText;             // interface text of the menu entry and the window title
  int headerText;            // table header of the value column (station text)
  const char* unit;          // suffix of the listed values
  const char* axisTitle;     // left-axis title
  bool stayOnTop;

  double InitialAxisMax(double rated) const;
  bool Drawn(double v, double rated) const;
  // The value a drawn row gives its point (AC power: capped at the rated power).
  double DrawnValue(double v, double rated) const;
  // The table's text of a stored value.
  QString ValueText(double v, double rated) const;
  double AxisAfterLoad(double maxValue, double rated) const;
};

const MeasurementFamily& FamilyOf(Measurement kind);
const std::vector<Measurement>& AllMeasurements();

// One stored row of a day: time and value of the selected column.
struct TimedValue {
  QTime time;
  double value = 0;
};

// A measurement day built from its rows: five-minute points and the listed value texts.
struct MeasurementDay {
  DayChartData points;
  QStringList valueTexts;  // one per row, in row order
  double axisMax = 0;
};
MeasurementDay BuildMeasurementDay(const MeasurementFamily& family,
                                   const std::vector<TimedValue>& rows, int from, int to,
                                   double rated);

}  // namespace qzm
