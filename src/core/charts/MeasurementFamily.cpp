/*
 * Holds what sets the five measurement charts apart: a constant table of titles and units, and
 * rules by kind for which values are drawn, how they are written and how high the axis reaches.
 * BuildMeasurementDay runs one day's rows through these rules: each row gets a text, but only
 * drawable values reach the points, and the largest point then sets the axis. Drawn and ValueText
 * repeat the same limits, so a change to one needs the same change in the other.
 */
#include "MeasurementFamily.h"

#include <QLocale>

#include <cmath>

#include "core/Texts.h"

namespace qzm {

namespace {

// (floor(f * max / step) + 1) * step when t * max exceeds the fallback, else the fallback.
double StepAxis(double maxValue, double test, double factor, double step, double fallback) {
  // With step and fallback 50 and both factors 1.3, a maximum of 60 gives 78, which exceeds 50, so
  // the axis ends at (1 + 1) * 50 = 100. A maximum of 30 gives 39 and keeps 50.
  return test * maxValue > fallback ? (std::floor(factor * maxValue / step) + 1) * step : fallback;
}

// FamilyOf indexes this array by the enum value, so the entries must stand in the order of the
// Measurement values.
const MeasurementFamily kFamilies[] = {
    {Measurement::DcVoltage, "DCVolChartForm", Txt::DcVoltageChart, Txt::DcVoltage, "VDC",
     "DC\u7535\u538b DC Voltage (V)", true},
    {Measurement::DcCurrent, "DCCurChartForm", Txt::DcCurrentChart, Txt::DcCurrent, "A",
     "DC\u7535\u6d41 DC Current (A)", true},
    {Measurement::AcPower, "ACPowerChartForm", Txt::AcPowerChart, Txt::AcPower, "W",
     "AC\u529f\u7387 AC Power (W)", false},
    {Measurement::AcVoltage, "ACVolChartForm", Txt::AcVoltageChart, Txt::AcVoltage, "VAC",
     "AC\u7535\u538b AC Voltage (V)", true},
    {Measurement::AcCurrent, "ACCurChartForm", Txt::AcCurrentChart, Txt::AcCurrent, "A",
     "AC\u7535\u6d41 AC Current (A)", true},
};

}  // namespace

const MeasurementFamily& FamilyOf(Measurement kind) {
  return kFamilies[static_cast<int>(kind)];
}

const std::vector<Measurement>& AllMeasurements() {
  static const std::vector<Measurement> all = {Measurement::DcVoltage, Measurement::DcCurrent,
                                               Measurement::AcPower, Measurement::AcVoltage,
                                               Measurement::AcCurrent};
  return all;
}

double MeasurementFamily::InitialAxisMax(double rated) const {
  switch (kind) {
    case Measurement::DcVoltage:
    case Measurement::DcCurrent:
      return 50;
    case Measurement::AcPower:
      return rated;
    case Measurement::AcVoltage:
      return 250;
    case Measurement::AcCurrent:
      return 15;
  }
  return 0;
}

// Zero and negative values count as no data. AC power has no upper limit here because DrawnValue
// caps it at the rated power.
bool MeasurementFamily::Drawn(double v, double) const {
  if (v <= 0) return false;
  switch (kind) {
    case Measurement::DcVoltage:
      return v <= 108;
    case Measurement::DcCurrent:
      return v <= 70;
    case Measurement::AcPower:
      return true;
    case Measurement::AcVoltage:
      return v <= 380;
    case Measurement::AcCurrent:
      return v < 11;  // the limit itself is out of range here
  }
  return false;
}

double MeasurementFamily::DrawnValue(double v, double rated) const {
  return kind == Measurement::AcPower && v > rated ? rated : v;
}

// A reading beyond its limit is written as a fixed substitute: 400 V AC reads "230VAC" although no
// point is drawn for it. AC power above the rating is written as the rating. Other values use the
// fewest digits that still read back as the same number.
QString MeasurementFamily::ValueText(double v, double rated) const {
  const QString suffix = QString::fromLatin1(unit);
  switch (kind) {
    case Measurement::DcVoltage:
      if (v > 108) return QStringLiteral("0VDC");
      break;
    case Measurement::DcCurrent:
      if (v > 70) return QStringLiteral("0A");
      break;
    case Measurement::AcPower:
      if (v > rated) return QString::number(rated, 'g', QLocale::FloatingPointShortest) + suffix;
      break;
    case Measurement::AcVoltage:
      if (v > 380) return QStringLiteral("230VAC");
      break;
    case Measurement::AcCurrent:
      if (v >= 11) return QStringLiteral("0A");
      break;
  }
  return QString::number(v, 'g', QLocale::FloatingPointShortest) + suffix;
}

double MeasurementFamily::AxisAfterLoad(double m, double rated) const {
  switch (kind) {
    case Measurement::DcVoltage:
      return StepAxis(m, 1.3, 1.3, 50, 50);
    case Measurement::DcCurrent:
      return StepAxis(m, 1.3, 1.3, 10, 20);
    case Measurement::AcPower:
      // Steps are half the rated power. Rated 5000 with a maximum of 4500: 5400 exceeds 5000, 6300
      // / 2500 rounds down to 2, and three half steps give 7500. A maximum of 4000 gives 4800 and
      // keeps 5000.
      return 1.2 * m > rated ? (std::floor(1.4 * m / (rated / 2)) + 1) * rated / 2 : rated;
    case Measurement::AcVoltage:
      return StepAxis(m, 1.3, 1.3, 150, 150);
    case Measurement::AcCurrent:
      return StepAxis(m, 1.3, 1.3, 15, 15);
  }
  return 0;
}

// Rows must come in time order, since a later row replaces an earlier one of the same five
// minutes. valueTexts has one entry for each row, drawn or not, so its indexes do not match those
// of the points.
MeasurementDay BuildMeasurementDay(const MeasurementFamily& family,
                                   const std::vector<TimedValue>& rows, int from, int to,
                                   double rated) {
  MeasurementDay day;
  day.points.Reset(SlotSize::FiveMinutes, from, to);
  for (const TimedValue& row : rows) {
    day.valueTexts << family.ValueText(row.value, rated);
    if (family.Drawn(row.value, rated))
      day.points.SetLast(row.time, family.DrawnValue(row.value, rated));
  }
  // Has to follow the last row and precede the axis, which is computed from the maximum of the
  // finished points.
  day.points.Finish();
  day.axisMax = family.AxisAfterLoad(day.points.CurMaxPower, rated);
  return day;
}

}  // namespace qzm
