#include "CodeInverter.h"

#include <cmath>
#include <cstdlib>

namespace zelsim {

int NearestCode(const std::function<Fixed4(int)>& lookUp, Fixed4 target, int lo, int hi) {
  const bool rising = lookUp(lo) <= lookUp(hi);
  // First code whose value is at or past the target in the table's direction.
  int a = lo, b = hi;
  while (a < b) {
    const int mid = a + (b - a) / 2;
    const bool past = rising ? lookUp(mid) >= target : lookUp(mid) <= target;
    if (past) {
      b = mid;
    } else {
      a = mid + 1;
    }
  }
  if (a > lo && std::llabs(lookUp(a - 1) - target) <= std::llabs(lookUp(a) - target)) {
    // Walk back over a flat stretch so ties give the lowest code.
    int c = a - 1;
    while (c > lo && lookUp(c - 1) == lookUp(c)) --c;
    return c;
  }
  return a;
}

int CodeInverter::DcCurrentCode(Fixed4 amps) const {
  return NearestCode([this](int c) { return t_.DcCurrent(model_, c, row_); }, amps, 0, 1023);
}

int CodeInverter::DcVoltageCode(Fixed4 volts) const {
  return NearestCode([this](int c) { return t_.DcVoltage(model_, c, row_); }, volts, 0, 1023);
}

int CodeInverter::AcVoltageCode(Fixed4 volts) const {
  const int inTable =
      NearestCode([this](int c) { return t_.AcVoltage(model_, c, row_); }, volts, 0, 1023);
  const double steps = (volts / 10000.0 - 108.2) / 0.4;
  const int beyond = std::clamp(1024 + static_cast<int>(std::lround(steps)), 1025, 0xFFFF);
  const Fixed4 errTable = std::llabs(t_.AcVoltage(model_, inTable, row_) - volts);
  const Fixed4 errBeyond = std::llabs(t_.AcVoltage(model_, beyond, row_) - volts);
  return errBeyond < errTable ? beyond : inTable;
}

int CodeInverter::AcCurrentCode(Fixed4 amps, Fixed4 decodedAcVoltage) const {
  return NearestCode(
      [this, decodedAcVoltage](int c) { return t_.AcCurrent(model_, c, row_, decodedAcVoltage); },
      amps, 0, 1023);
}

int CodeInverter::TemperatureCode(int degrees) const {
  // The temperature table need not be monotonic; it is short, so look at every entry.
  int best = 0;
  int bestErr = std::abs(t_.Temperature(0, row_) - degrees);
  for (int c = 1; c <= 255; ++c) {
    const int err = std::abs(t_.Temperature(c, row_) - degrees);
    if (err < bestErr) {
      best = c;
      bestErr = err;
    }
  }
  return best;
}

}  // namespace zelsim
