/*
 * Computes a reading from the inverter ID, its state and the time of day alone, so the same inputs
 * give the same values on every run.
 */
#include "SunCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelsim {

int RatedPower(int model) {
  switch (model) {
    case 1:
    case 2:
      return 260;
    case 3:
      return 350;
    case 4:
      return 600;
    case 5:
      return 800;
    default:
      return 1200;
  }
}

double SunCurve::Daylight(double minuteOfDay) {
  constexpr double kRise = 6 * 60, kSet = 20 * 60;
  if (minuteOfDay <= kRise || minuteOfDay >= kSet) return 0;
  // Half a sine wave over the 840 minutes of daylight: 10:00 is minute 600, so sin(pi * 240 / 840)
  // gives about 0.78.
  return std::sin(std::numbers::pi * (minuteOfDay - kRise) / (kSet - kRise));
}

double SunCurve::InverterFactor(std::uint16_t inverterId) {
  // The unsigned constant makes the product wrap at 32 bits instead of overflowing a signed int.
  const std::uint32_t h = (inverterId * 2654435761u) >> 16;
  return 0.85 + (h % 16) / 100.0;
}

Reading SunCurve::At(std::uint16_t inverterId, bool on, int limitPercent,
                     double minuteOfDay) const {
  const double sun = Daylight(minuteOfDay);
  const double rated = RatedPower(ModelOf(inverterId));
  Reading r;
  r.acVoltage = mainsVolts_;
  r.temperature = static_cast<int>(std::lround(20 + (on ? 30 : 10) * sun));
  if (!on || sun <= 0) return r;  // no DC values: the station shows the inverter as off
  // The limit caps the output rather than scaling it: a 260 W model limited to 50 % follows the
  // sun until it reaches 130 W.
  r.power = std::min(rated * sun * InverterFactor(inverterId), rated * limitPercent / 100.0);
  r.acCurrent = r.power / r.acVoltage;
  r.dcVoltage = 30 + 15 * sun;
  r.dcCurrent = r.power / 0.95 / r.dcVoltage;  // about 95 % conversion efficiency
  return r;
}

}  // namespace zelsim
