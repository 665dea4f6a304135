/*
 * Binds a calibration by reference into a callable, so the Calibration object must outlive the
 * PowerOf returned here.
 */
#include "core/CalibratedPower.h"

#include "core/Calibration.h"

namespace qzm {

PowerOf CalibratedPower(const Calibration& calibration) {
  return [&calibration](const InverterSlot& s) {
    return calibration.CalPower(s.InverterModel, s.AcCurrentCode, s.InverterCalRow, s.AcVoltage,
                                RawPower(s));
  };
}

}  // namespace qzm
