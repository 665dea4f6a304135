/*
 * Adds up hourly parts and derives the day's figures from them on each call, so no stored total
 * can fall behind after Add.
 */
#include "InverterDay.h"

#include <algorithm>

namespace qzm {

void InverterDay::Add(int hour, const HourStats& part) {
  if (hour < 0 || hour >= static_cast<int>(hours.size())) return;
  HourStats& h = hours[static_cast<size_t>(hour)];
  h.kwh += part.kwh;
  // On equal power the earlier time wins, so parts may arrive in any order: 500 W at 12:10
  // followed by 500 W at 12:05 leaves 12:05.
  const bool earlierTie = part.peakW == h.peakW && part.peakAt.isValid() &&
                          (!h.peakAt.isValid() || part.peakAt < h.peakAt);
  if (part.peakW > h.peakW || earlierTie) {
    h.peakW = part.peakW;
    h.peakAt = part.peakAt;
  }
  h.rows += part.rows;
  h.producing += part.producing;
  h.failed += part.failed;
}

double InverterDay::Kwh() const {
  double sum = 0;
  for (const HourStats& h : hours) sum += h.kwh;
  return sum;
}

double InverterDay::PeakW() const {
  double peak = 0;
  for (const HourStats& h : hours) peak = std::max(peak, h.peakW);
  return peak;
}

QTime InverterDay::PeakAt() const {
  // Hours run in order, so the first hour reaching the peak holds its first time.
  const double peak = PeakW();
  if (peak <= 0) return {};
  // Exact comparison works here because PeakW returns one of these very values unchanged.
  for (const HourStats& h : hours)
    if (h.peakW == peak) return h.peakAt;
  return {};
}

int InverterDay::Rows() const {
  int n = 0;
  for (const HourStats& h : hours) n += h.rows;
  return n;
}

int InverterDay::Failed() const {
  int n = 0;
  for (const HourStats& h : hours) n += h.failed;
  return n;
}

double InverterDay::ProductionHours() const {
  int n = 0;
  for (const HourStats& h : hours) n += h.producing;
  // 30 producing cycles of 5 minutes give 2.5 hours.
  return n * kCycleMinutes / 60.0;
}

}  // namespace qzm
