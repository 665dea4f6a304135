#pragma once
// What an inverter measures at a moment of the day: a sine-shaped day between 06:00 and 20:00,
// scaled by the model's rating, a per-inverter factor, the power limit and the on/off state.

#include "CodeTables.h"

#include <cstdint>

namespace zelsim {

struct Reading {
  double dcCurrent = 0;  // A
  double dcVoltage = 0;  // V
  double acCurrent = 0;  // A
  double acVoltage = 0;  // V
  int temperature = 0;   // degrees Celsius
  double power = 0;      // W delivered to the grid
};

int RatedPower(int model);  // W
inline int ModelOf(std::uint16_t inverterId) {
  return inverterId >> 13;
}

class SunCurve {
 public:
  explicit SunCurve(double mainsVolts = 230.0) : mainsVolts_(mainsVolts) {}

  // 0 at night, rising to 1 at 13:00.
  static double Daylight(double minuteOfDay);
  // A fixed 0.85..1.00 per inverter, so inverters of one model differ a little.
  static double InverterFactor(std::uint16_t inverterId);

  Reading At(std::uint16_t inverterId, bool on, int limitPercent, double minuteOfDay) const;

 private:
  double mainsVolts_;
};

}  // namespace zelsim
