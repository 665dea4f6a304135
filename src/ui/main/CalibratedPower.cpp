/*
 * Computes a slot's raw AC power and wraps its calibration in a callable.
 */
#include "CalibratedPower.h"

#include "core/Calibration.h"

#include <cmath>

namespace qzm {

Fixed4 RawPower(const InverterSlot& s) {
  // A current of 150 and a voltage of 23000 give 345; halves round away from zero.
  return std::llround(static_cast<double>(s.AcCurrent) * static_cast<double>(s.AcVoltage) /
                      10000.0);
}

PowerOf CalibratedPower(const Calibration& calibration) {
  // Captured by reference, so the calibration must outlive the returned function.
  return [&calibration](const InverterSlot& s) {
    return calibration.CalPower(s.InverterModel, s.AcCurrentCode, s.InverterCalRow, s.AcVoltage,
                                RawPower(s));
  };
}

}  // namespace qzm
