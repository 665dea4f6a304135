#pragma once
// The station-side look-ups from raw converter codes to physical values (fixed point x10000,
// temperature in whole degrees). The simulator inverts them to choose the codes it sends, so
// an answer decodes to the value it meant.

#include <cstdint>

namespace zelsim {

using Fixed4 = std::int64_t;

class CodeTables {
 public:
  virtual ~CodeTables() = default;
  virtual Fixed4 DcCurrent(int model, int code, int row) const = 0;
  virtual Fixed4 DcVoltage(int model, int code, int row) const = 0;
  virtual Fixed4 AcVoltage(int model, int code, int row) const = 0;
  virtual Fixed4 AcCurrent(int model, int code, int row, Fixed4 acVoltage) const = 0;
  virtual Fixed4 Power(int model, int code, int row, Fixed4 acVoltage, Fixed4 rawPower) const = 0;
  virtual int Temperature(int code, int row) const = 0;
};

// AC voltages above the tables travel as codes beyond 1024: 108.2 V plus 0.4 V per code.
Fixed4 ExtrapolatedVolts(int code);

// Used when no installation folder is given: evenly spaced tables (0.01 A, 0.1 V per code,
// temperature = code - 40), AC voltage extrapolated above 1024, no power correction.
class LinearTables : public CodeTables {
 public:
  Fixed4 DcCurrent(int model, int code, int row) const override;
  Fixed4 DcVoltage(int model, int code, int row) const override;
  Fixed4 AcVoltage(int model, int code, int row) const override;
  Fixed4 AcCurrent(int model, int code, int row, Fixed4 acVoltage) const override;
  Fixed4 Power(int model, int code, int row, Fixed4 acVoltage, Fixed4 rawPower) const override;
  int Temperature(int code, int row) const override;
};

}  // namespace zelsim
