#pragma once
// What an inverter's answer says, decoded through the calibration tables and nothing more:
// no slot, total or status is changed by decoding (the station's plant model applies it).

#include "core/SharedState.h"

#include <QString>

namespace qzm {

// A status answer (F2).
struct StatusReading {
  int calRow = 0;  // calibration row the answer was made with
  Fixed4 dcCurrent = 0, dcVoltage = 0, acCurrent = 0, acVoltage = 0;  // x10000
  int acCurrentCode = 0;                                              // the raw AC-current code
  int temperature = 0;                                                // whole degrees Celsius
};

// A five-minute answer (F5): five one-minute samples of AC current and voltage.
struct FiveMinuteReading {
  int calRow = 0;
  QString digits;       // the answer's data, 40 hex digits
  int samples = 0;      // samples within the model's rating (the others are misreadings)
  Fixed4 powerSum = 0;  // W x10000, of the counted samples
  Fixed4 energy = 0;    // kWh x10000, rounded to four decimals
  // Average power and energy of the interval; 0 when no sample counted.
  double Power() const { return samples >= 1 ? static_cast<double>(powerSum) / samples / 1e4 : 0; }
  double Kwh() const { return samples >= 1 ? static_cast<double>(energy) / 1e4 : 0; }
};

}  // namespace qzm
