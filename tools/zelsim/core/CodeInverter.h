#pragma once
// Finds the raw code whose station look-up lies nearest to a wanted physical value.

#include "CodeTables.h"

#include <functional>

namespace zelsim {

// Nearest code in [lo, hi] for a table that is monotonic over that range (rising or falling);
// flat stretches and ties resolve to the lower code.
int NearestCode(const std::function<Fixed4(int)>& lookUp, Fixed4 target, int lo, int hi);

class CodeInverter {
 public:
  CodeInverter(const CodeTables& tables, int model, int row)
      : t_(tables), model_(model), row_(row) {}

  int DcCurrentCode(Fixed4 amps) const;
  int DcVoltageCode(Fixed4 volts) const;
  // Prefers the extrapolated codes beyond 1024 when they come nearer (mains voltages).
  int AcVoltageCode(Fixed4 volts) const;
  // The current table depends on the voltage the station decodes first.
  int AcCurrentCode(Fixed4 amps, Fixed4 decodedAcVoltage) const;
  int TemperatureCode(int degrees) const;  // 0..255

 private:
  const CodeTables& t_;
  int model_;
  int row_;
};

}  // namespace zelsim
