/*
 * Computes station values by formula, in units of 1/10000: evenly spaced codes up to 1023 and
 * extrapolated volts above 1024.
 */
#include "CodeTables.h"

#include <cmath>

namespace zelsim {

// Code 1025 gives 0.4 + 108.2 = 108.6 V, returned as 1086000; rounding absorbs binary fraction
// errors.
Fixed4 ExtrapolatedVolts(int code) {
  return static_cast<Fixed4>(std::nearbyint(((code - 1024) * 0.4 + 108.2) * 10000.0));
}

namespace {
Fixed4 Scaled(int code, Fixed4 perCode) {
  if (code > 1024) return ExtrapolatedVolts(code);
  if (code >= 1024 || code < 0) return 0;
  return code * perCode;
}
}  // namespace

Fixed4 LinearTables::DcCurrent(int, int code, int) const {
  return Scaled(code, 100);
}
Fixed4 LinearTables::DcVoltage(int, int code, int) const {
  return Scaled(code, 1000);
}
Fixed4 LinearTables::AcVoltage(int, int code, int) const {
  return Scaled(code, 1000);
}
Fixed4 LinearTables::AcCurrent(int, int code, int, Fixed4) const {
  return Scaled(code, 100);
}
Fixed4 LinearTables::Power(int, int, int, Fixed4, Fixed4 rawPower) const {
  return rawPower;
}
// Codes outside 0..255 give 0, the same result as code 40.
int LinearTables::Temperature(int code, int) const {
  return code < 0 || code > 255 ? 0 : code - 40;
}

}  // namespace zelsim
