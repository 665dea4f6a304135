// The arithmetic of the charts: points and their slots, labels, the axis maxima, the live
// updates, the month bars, zoom spacing and scrolling, the measurement family table, the axis
// steps and the placing of point labels.
#include "core/charts/ChartLayout.h"
#include "core/charts/DayChartData.h"
#include "core/charts/MeasurementFamily.h"
#include "core/charts/MonthChartData.h"

#include <gtest/gtest.h>

namespace qzm {
namespace {

QTime T(int h, int m) {
  return QTime(h, m);
}

// Points and labels for the operating window 6..20.
TEST(DayChartData, PointsAndLabelsOfBothSlotSizes) {
  struct Case {
    SlotSize size;
    int every;  // label spacing of the main chart in that mode
    int count;
    std::vector<std::pair<int, QString>> labels;  // point -> label ("" = none)
  };
  const Case cases[] = {
      {SlotSize::HalfHour, 2, 29, {{0, ""}, {1, "6:00"}, {2, ""}, {3, "7:00"}, {29, "20:00"}}},
      {SlotSize::FiveMinutes,
       12,
       169,
       {{1, "6:00"}, {2, ""}, {12, ""}, {13, "7:00"}, {169, "20:00"}}},
      // The chart window labels every 6th five-minute point: the half hours.
      {SlotSize::FiveMinutes, 6, 169, {{1, "6:00"}, {7, "6:30"}, {13, "7:00"}, {8, ""}}},
  };
  for (const Case& c : cases) {
    DayChartData d;
    d.Reset(c.size, 6, 20);
    d.Finish();
    EXPECT_EQ(d.DayChartCount, c.count);
    for (const auto& [point, label] : c.labels)
      EXPECT_EQ(d.PointLabel(point, c.every), label) << point;
  }
}

TEST(DayChartData, RowsGoToTheirPoints) {
  struct Row {
    QTime time;
    double value;
  };
  struct Case {
    const char* name;
    SlotSize size;
    bool mean;
    double cap;
    std::vector<Row> rows;
    std::vector<std::pair<int, double>> points;
    double max;
  };
  const Case cases[] = {
      // Half hours: 10:05 .. 10:30 belong to point of slot 21; means of the rows.
      {"half-hour mean",
       SlotSize::HalfHour,
       true,
       0,
       {{T(10, 5), 800}, {T(10, 30), 900}, {T(10, 0), 100}},
       {{9, 100}, {10, 850}},
       850},
      {"zero and negative rows are missing data",
       SlotSize::HalfHour,
       true,
       0,
       {{T(10, 5), 0}, {T(10, 10), -5}, {T(10, 15), 300}},
       {{10, 300}},
       300},
      {"single: later row replaces, capped at the rated power",
       SlotSize::FiveMinutes,
       false,
       260,
       {{T(10, 0), 100}, {T(10, 0), 120}, {T(10, 5), 300}},
       {{49, 120}, {50, 260}},
       260},
      {"rows before the first and after the last point are dropped",
       SlotSize::FiveMinutes,
       false,
       0,
       {{T(5, 55), 50}, {T(20, 5), 70}, {T(20, 0), 30}},
       {{0, 0}, {169, 30}},
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DayChartData d;
    d.Reset(c.size, 6, 20);
    for (const Row& r : c.rows) {
      if (c.mean)
        d.AddMean(r.time, r.value);
      else
        d.SetLast(r.time, r.value, c.cap);
    }
    d.Finish();
    for (const auto& [point, value] : c.points)
      EXPECT_DOUBLE_EQ(d.DayChartY[point], value) << point;
    EXPECT_DOUBLE_EQ(d.CurMaxPower, c.max);
    EXPECT_EQ(d.DayChartY[0], 0);
  }
}

TEST(DayChartData, AxisMaxima) {
  struct Case {
    double (*rule)(double);
    double value;
    double max;
  };
  const auto load = [](double v) { return DayAxisMax(v, 1.2); };
  const auto live = [](double v) { return DayAxisMax(v, 1.1); };
  const Case cases[] = {
      {load, 0, 100},
      {load, 850, 1100},
      {live, 950, 1100},
      {load, 83, 100},
      {load, 84, 200},
      {MonthAxisMax, 0, 10},
      {MonthAxisMax, 7.6, 10},
      {MonthAxisMax, 7.7, 20},
      {MonthAxisMax, 40.49, 60},
      {DcVoltageAxisMax, 33, 50},
      {DcVoltageAxisMax, 34, 60},
      {DcVoltageAxisMax, 0, 50},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.rule(c.value), c.max) << c.value;
}

TEST(DayChartData, LiveUpdates) {
  DayChartData d;
  d.Reset(SlotSize::HalfHour, 6, 20);
  d.AddMean(T(10, 5), 850);
  d.Finish();
  bool raised = false;
  // 10:12 is in the half hour ending 10:30 (point 10); a larger value becomes the maximum.
  EXPECT_TRUE(d.LiveUpdate(T(10, 12), 950, &raised));
  EXPECT_TRUE(raised);
  EXPECT_DOUBLE_EQ(d.DayChartY[10], 950);
  EXPECT_TRUE(d.LiveUpdate(T(11, 0), 400, &raised));
  EXPECT_FALSE(raised);
  EXPECT_DOUBLE_EQ(d.DayChartY[11], 400);
  // After the operating window nothing changes.
  const auto before = d.DayChartY;
  EXPECT_FALSE(d.LiveUpdate(T(20, 35), 5000, &raised));
  EXPECT_FALSE(raised);
  EXPECT_EQ(d.DayChartY, before);
  EXPECT_DOUBLE_EQ(d.CurMaxPower, 950);
}

TEST(MonthChartData, BarsLabelsAndLiveValue) {
  MonthChartData m;
  m.Reset(2024, 2);
  ASSERT_EQ(m.Days(), 29);
  EXPECT_EQ(m.BarLabel(0), "2024");
  EXPECT_EQ(m.BarLabel(1), "1");
  EXPECT_EQ(m.BarLabel(29), "29");
  m.SetDay(3, 12.5);
  m.SetDay(30, 99);  // not in February
  EXPECT_DOUBLE_EQ(m.CurMaxPowerKWH, 12.5);
  EXPECT_FALSE(m.LiveUpdate(4, 10));
  EXPECT_TRUE(m.LiveUpdate(4, 14));
  EXPECT_DOUBLE_EQ(m.Bars[4], 14);
  EXPECT_DOUBLE_EQ(m.CurMaxPowerKWH, 14);
}

TEST(ChartWindowArithmetic, ZoomSpacingAndScroll) {
  // In x3 -> 2, then Out -> 3, Restore -> 5; beyond the ends 1 and 5.
  const std::pair<int, int> spacing[] = {{-2, 5}, {0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {7, 1}};
  for (const auto& [level, every] : spacing) EXPECT_EQ(ZoomLabelSpacing(level), every) << level;
  double min = 10, max = 60;
  ScrollAxisRange(&min, &max, 10);  // "Left": toward later times
  EXPECT_DOUBLE_EQ(min, 15);
  EXPECT_DOUBLE_EQ(max, 65);
  ScrollAxisRange(&min, &max, -10);
  EXPECT_DOUBLE_EQ(min, 10);
}

TEST(MeasurementFamily, LimitsTextsAndDrawnValues) {
  struct Case {
    Measurement kind;
    double value;
    double rated;
    bool drawn;
    double drawnValue;
    QString text;
  };
  const Case cases[] = {
      {Measurement::DcVoltage, 108, 260, true, 108, "108VDC"},
      {Measurement::DcVoltage, 108.5, 260, false, 0, "0VDC"},
      {Measurement::DcVoltage, 0, 260, false, 0, "0VDC"},
      {Measurement::DcCurrent, 70, 260, true, 70, "70A"},
      {Measurement::DcCurrent, 70.5, 260, false, 0, "0A"},
      {Measurement::AcCurrent, 11, 260, false, 0, "0A"},
      {Measurement::AcCurrent, 10.9, 260, true, 10.9, "10.9A"},
      {Measurement::AcVoltage, 400, 260, false, 0, "230VAC"},
      {Measurement::AcVoltage, 230.5, 260, true, 230.5, "230.5VAC"},
      {Measurement::AcPower, 300, 260, true, 260, "260W"},
      {Measurement::AcPower, 212.25, 260, true, 212.25, "212.25W"},
  };
  for (const Case& c : cases) {
    const MeasurementFamily& f = FamilyOf(c.kind);
    SCOPED_TRACE(std::string(f.instanceName) + " " + std::to_string(c.value));
    EXPECT_EQ(f.Drawn(c.value, c.rated), c.drawn);
    if (c.drawn) {
      EXPECT_DOUBLE_EQ(f.DrawnValue(c.value, c.rated), c.drawnValue);
    }
    EXPECT_EQ(f.ValueText(c.value, c.rated), c.text);
  }
}

TEST(MeasurementFamily, AxisRules) {
  struct Case {
    Measurement kind;
    double max;
    double rated;
    double axis;
  };
  const Case cases[] = {
      // A day without rows: the fallback of each family.
      {Measurement::DcVoltage, 0, 260, 50},    {Measurement::DcCurrent, 0, 260, 20},
      {Measurement::AcPower, 0, 260, 260},     {Measurement::AcVoltage, 0, 260, 150},
      {Measurement::AcCurrent, 0, 260, 15},    {Measurement::DcCurrent, 12, 260, 20},
      {Measurement::DcCurrent, 16, 260, 30},   {Measurement::AcPower, 230, 260, 390},
      {Measurement::AcPower, 200, 260, 260},   {Measurement::DcVoltage, 45, 260, 100},
      {Measurement::AcVoltage, 231, 260, 450}, {Measurement::AcCurrent, 10, 260, 15},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(FamilyOf(c.kind).AxisAfterLoad(c.max, c.rated), c.axis)
        << FamilyOf(c.kind).instanceName << " " << c.max;
  EXPECT_DOUBLE_EQ(FamilyOf(Measurement::AcPower).InitialAxisMax(350), 350);
  EXPECT_DOUBLE_EQ(FamilyOf(Measurement::AcVoltage).InitialAxisMax(350), 250);
}

TEST(MeasurementFamily, DayFromRows) {
  const std::vector<TimedValue> rows = {
      {T(6, 0), 40}, {T(6, 5), 108.5}, {T(6, 10), 108}, {T(6, 10), 41}, {T(21, 0), 30}};
  const MeasurementDay day =
      BuildMeasurementDay(FamilyOf(Measurement::DcVoltage), rows, 6, 20, 260);
  EXPECT_EQ(day.valueTexts, QStringList({"40VDC", "0VDC", "108VDC", "41VDC", "30VDC"}));
  EXPECT_DOUBLE_EQ(day.points.DayChartY[1], 40);
  EXPECT_DOUBLE_EQ(day.points.DayChartY[2], 0);   // out of range: not drawn
  EXPECT_DOUBLE_EQ(day.points.DayChartY[3], 41);  // the later row of the slot
  EXPECT_DOUBLE_EQ(day.axisMax, 100);             // 1.3 x 41 = 53.3 > 50
  EXPECT_DOUBLE_EQ(0.3 * day.points.DayChartCount, 50.7);
}

// Axis steps are 1, 2 or 5 times a power of ten, so a grid line's number is exact: an axis of
// 0..10 is never cut into quarters labelled "3" and "8".
TEST(ChartLayout, AxisStepsAreRoundAndTheirDecimalsShowThemExactly) {
  struct Case {
    double span;
    double step;
    int decimals;
  } cases[] = {
      {10, 2, 0},     {100, 20, 0}, {150, 50, 0},    {390, 100, 0}, {18116100, 5e6, 0}, {1, 0.2, 1},
      {0.3, 0.05, 2}, {6, 1, 0},    {0.06, 0.01, 2}, {250, 50, 0},  {0, 1, 0},          {-5, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    const AxisTicks t = RoundTicks(c.span, 6);
    EXPECT_DOUBLE_EQ(t.step, c.step);
    EXPECT_EQ(t.decimals, c.decimals);
    if (c.span > 0) {
      EXPECT_LE(c.span / t.step, 6 + 1e-9);
    }
  }
}

// Labels are placed in order; one that meets a placed label is raised above it while it stays
// inside the area, else left out; the result never has two labels touching.
TEST(ChartLayout, LabelsNeverOverlap) {
  const QRectF area(0, 0, 400, 200);
  struct Case {
    const char* name;
    QList<QRectF> wanted;
    QList<bool> shown;
    QList<double> tops;  // top of each shown label after placing
  };
  const Case cases[] = {
      {"apart", {{10, 100, 40, 12}, {60, 100, 40, 12}}, {true, true}, {100, 100}},
      {"side by side, overlapping: the second is raised",
       {{10, 100, 40, 12}, {30, 100, 40, 12}},
       {true, true},
       {100, 87}},
      {"no room above: left out", {{10, 5, 40, 12}, {30, 5, 40, 12}}, {true, false}, {5}},
      {"an empty box is no label", {QRectF(), {30, 100, 40, 12}}, {false, true}, {100}},
      {"three in a heap climb",
       {{10, 100, 40, 12}, {20, 100, 40, 12}, {30, 100, 40, 12}},
       {true, true, true},
       {100, 87, 74}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<QRectF> boxes = c.wanted;
    const QList<bool> shown = PlaceLabels(&boxes, area);
    EXPECT_EQ(shown, c.shown);
    QList<double> tops;
    for (int i = 0; i < boxes.size(); ++i)
      if (shown[i]) tops << boxes[i].top();
    EXPECT_EQ(tops, c.tops);
    for (int i = 0; i < boxes.size(); ++i)
      for (int j = 0; j < i; ++j)
        if (shown[i] && shown[j]) {
          EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
        }
  }
}

}  // namespace
}  // namespace qzm
