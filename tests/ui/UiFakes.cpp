/*
 * Fills an inverter slot from plain amperes and volts, stored as rounded ten-thousandths (0.5 A
 * becomes 5000); MaxInverterNum only grows to cover the slot.
 */
#include "UiFakes.h"

#include <cmath>

namespace qzm::test {

void SetInverter(SharedState& state, int slot, const QString& id, int status, double acAmps,
                 double acVolts) {
  InverterSlot& s = state.slot(slot);
  s.InverterID = id;
  s.InverterModel = ModelOfID(id);
  s.InverterStatus = status;
  s.AcCurrent = std::llround(acAmps * 10000);
  s.AcVoltage = std::llround(acVolts * 10000);
  if (slot > state.MaxInverterNum) state.MaxInverterNum = slot;
}

}  // namespace qzm::test
