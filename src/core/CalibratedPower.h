#pragma once
// The present output power of an inverter through the model's calibration tables.

#include "core/SharedState.h"

#include <cmath>
#include <functional>

namespace qzm {

class Calibration;

// Present output power of an inverter in watts x10000 (the calibrated power correction
// applied to the AC current times voltage).
using PowerOf = std::function<Fixed4(const InverterSlot&)>;

// Raw power = AC current x AC voltage (both x10000), rounded to the nearest integer and
// scaled back to x10000, then corrected by the model's power table.
inline Fixed4 RawPower(const InverterSlot& s) {
  return std::llround(static_cast<double>(s.AcCurrent) * static_cast<double>(s.AcVoltage) /
                      10000.0);
}
PowerOf CalibratedPower(const Calibration& calibration);

}  // namespace qzm
