/*
 * Gathers the readings of one day into chart points and works out axis maxima, label spacing and
 * scrolling. A load calls Reset, then AddMean or SetLast for the rows, then Finish. Finish must
 * run just once per load: it turns the sums of AddMean into means in place, and it sets the slot
 * numbers that LiveUpdate and PointLabel read.
 */
#include "DayChartData.h"

#include "core/Conversions.h"

#include <algorithm>
#include <cmath>

namespace qzm {

void DayChartData::Reset(SlotSize size, int from, int to) {
  size_ = size;
  from_ = from;
  DayChartX.fill(0);
  DayChartY.fill(0);
  DayChartYNum.fill(0);
  CurMaxPower = 0;
  const int perHour = size == SlotSize::HalfHour ? 2 : 12;
  // The extra point is the closing hour itself: 6 to 20 in half hours gives 2 * 14 + 1 = 29
  // points. The clamp keeps every point index inside the arrays.
  DayChartCount = std::clamp(perHour * (to - from) + 1, 1, kEntries - 1);
}

int DayChartData::SlotOf(const QTime& time) const {
  return size_ == SlotSize::HalfHour ? TimeToSlot30(time.hour(), time.minute())
                                     : TimeToSlot5(time.hour(), time.minute());
}

int DayChartData::FirstSlot() const {
  return size_ == SlotSize::HalfHour ? TimeToSlot30(from_, 0) : TimeToSlot5(from_, 0);
}

int DayChartData::PointOf(const QTime& time) const {
  const int i = SlotOf(time) - FirstSlot() + 1;
  return i >= 1 && i <= DayChartCount ? i : 0;
}

void DayChartData::AddMean(const QTime& time, double value) {
  const int i = PointOf(time);
  if (value <= 0 || i == 0) return;
  DayChartY[i] += value;
  DayChartYNum[i] += 1;
}

void DayChartData::SetLast(const QTime& time, double value, double cap) {
  const int i = PointOf(time);
  if (value <= 0 || i == 0) return;
  DayChartY[i] = cap > 0 && value > cap ? cap : value;
}

void DayChartData::Finish() {
  CurMaxPower = 0;
  for (int i = 1; i <= DayChartCount; ++i) {
    DayChartX[i] = FirstSlot() + i - 1;
    // Points filled by SetLast have a count of 0 and keep their value.
    if (DayChartYNum[i] > 0) DayChartY[i] /= DayChartYNum[i];
    CurMaxPower = std::max(CurMaxPower, DayChartY[i]);
  }
}

bool DayChartData::LiveUpdate(const QTime& now, double value, bool* raisedMax) {
  *raisedMax = false;
  const int slot = SlotOf(now);
  if (slot > DayChartX[DayChartCount]) return false;
  for (int i = 0; i <= DayChartCount; ++i) {
    if (DayChartX[i] == slot) {
      DayChartY[i] = value;
      break;
    }
  }
  // The maximum only grows here; a lower value that replaces the peak point leaves it as it was
  // until the next Reset or Finish.
  if (value > CurMaxPower) {
    CurMaxPower = value;
    *raisedMax = true;
  }
  return true;
}

QString DayChartData::PointLabel(int i, int every) const {
  // `every` is a divisor and must not be 0.
  if (i < 1 || i > DayChartCount || (i - 1) % every != 0) return {};
  return size_ == SlotSize::HalfHour ? Slot30ToTime(DayChartX[i]) : Slot5ToTime(DayChartX[i]);
}

double DayAxisMax(double maxValue, double factor) {
  const double v = factor * maxValue;
  // Rounds to the next hundred strictly above v, so the peak stays below the top: 250 gives 300,
  // and 300 gives 400.
  return v > 100 ? (std::floor(v / 100) + 1) * 100 : 100;
}

double MonthAxisMax(double maxKwh) {
  const double v = 1.3 * maxKwh;
  return v > 10 ? (std::floor(v / 10) + 1) * 10 : 10;
}

// For 40 V the test value is 60, above 50, so the maximum is (floor(52 / 30) + 1) * 30 = 60.
double DcVoltageAxisMax(double maxVolts) {
  // The test uses 1.5 and 50, the new maximum 1.3 and 30.
  return 1.5 * maxVolts > 50 ? (std::floor(1.3 * maxVolts / 30) + 1) * 30 : 50;
}

int ZoomLabelSpacing(int zoomLevel) {
  if (zoomLevel <= 0) return 5;
  if (zoomLevel >= 4) return 1;
  return 5 - zoomLevel;
}

void ScrollAxisRange(double* min, double* max, double percent) {
  // Taken before either end moves, so the span is kept: 0..100 shifted by 10 percent becomes
  // 10..110.
  const double d = (*max - *min) * percent / 100;
  *min += d;
  *max += d;
}

}  // namespace qzm
