#pragma once
// One inverter's day as the history has it, hour by hour: energy, peak power and its time, the
// recorded cycles, those with power and those whose read failed. The history reads fill it by
// hour (a whole day at start, one cycle's rows after each save), so the day only ever adds.

#include <QTime>

#include <array>

namespace qzm {

// Minutes between two recorded cycles.
constexpr int kCycleMinutes = 5;

struct HourStats {
  double kwh = 0;
  double peakW = 0;
  QTime peakAt;
  int rows = 0;       // recorded cycles
  int producing = 0;  // cycles with power above 0
  int failed = 0;     // cycles whose read failed
};

struct InverterDay {
  std::array<HourStats, 24> hours{};

  // Adds the rows of `part` to hour `hour` (0..23; others are ignored).
  void Add(int hour, const HourStats& part);

  double Kwh() const;
  // The highest power of the day and when it was first reached (invalid time when none).
  double PeakW() const;
  QTime PeakAt() const;
  int Rows() const;
  int Failed() const;
  // Hours with power, from the cycles that had it.
  double ProductionHours() const;
};

}  // namespace qzm
