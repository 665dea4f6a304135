#pragma once
// The plant in memory: the inverter slots with their last decoded values, the number of slots
// in use and the plant's energy totals. The link fills the slots, storage loads and records
// them, the screens show them.

#include "Fixed4.h"

#include <QString>

#include <array>
#include <cstdint>

namespace qzm {

constexpr int kMaxInverters = 999;

enum InverterState : std::int32_t { StatusOn = 0, StatusOff = 1, StatusFault = 2, StatusNull = 3 };

// What this run has heard of an inverter: nothing yet (its state is the stored one), an answer
// to its last request (its readings are current), or silence (it failed its last request, or
// the modem is lost).
enum class Heard : std::uint8_t { NotYet, Answering, Silent };

// One inverter slot. Slots are numbered 1..999; the record of slot 0 is never used.
struct InverterSlot {
  QString InverterID;              // 4 hex digits; empty = free slot
  std::int32_t InverterModel = 0;  // 1..6, derived from InverterID
  std::int32_t InverterStatus = StatusOn;
  std::int32_t InverterCalRow = 0;  // calibration row of the last answer (survives the reset)
  Fixed4 DcCurrent = 0;             // A x10000
  Fixed4 DcVoltage = 0;             // V x10000
  Fixed4 AcCurrent = 0;             // A x10000
  Fixed4 AcVoltage = 0;             // V x10000
  std::int32_t AcCurrentCode = 0;   // raw AC-current code of the last status answer (survives)
  std::int32_t Temperature = 0;     // whole degrees Celsius
  std::int32_t PowerTrack = 100;    // output power limit, percent 1..100
  QString PowerFiveStr;             // data of the last five-minute answer, 40 hex digits
  double PowerFive = 0;             // W: average AC power of the last recording interval
  double KwhFive = 0;               // kWh of the last recording interval
  double KwhDay = 0;                // kWh of the current day
  bool PatrolFlag = true;           // include in the patrol
  QString Group;                    // the installer's group (orientation, roof face); may be empty
  // The five-minute reading (PowerFive, KwhFive) that the last F5 outcome left is still to be
  // recorded. A cycle's record takes only due readings and clears their flag, so every
  // interval's energy is recorded exactly once.
  bool RecordDue = false;
  Heard heard = Heard::NotYet;

  // The readings of a status answer, gone when the inverter is no longer heard.
  void ClearLiveValues() {
    DcCurrent = DcVoltage = AcCurrent = AcVoltage = 0;
    AcCurrentCode = 0;
    Temperature = 0;
  }
};

struct PlantState {
  // Slots 1..999 (index 0 unused).
  std::array<InverterSlot, kMaxInverters + 1> Inverters;
  InverterSlot& slot(int n) { return Inverters[static_cast<std::size_t>(n)]; }
  const InverterSlot& slot(int n) const { return Inverters[static_cast<std::size_t>(n)]; }

  // Slots 1..MaxInverterNum are the configured inverters, in list order. The number is stored
  // with the settings, but it is the plant's size: whoever walks the slots needs it.
  std::int32_t MaxInverterNum = 0;

  // Plant totals, kWh.
  double PlantKwhDay = 0;
  double PlantKwhMonth = 0;
  double PlantKwhYear = 0;
  double PlantKwhAll = 0;

  // Start-up reset of the slots and plant totals; MaxInverterNum becomes 0.
  void ResetInverters();
};

// Slot of the inverter with this identity code (exact comparison), 0 if none or blank.
int FindInverter(const PlantState& plant, const QString& id);

// Model code 0..7: the top three bits of the first byte of the identity code.
std::int32_t ModelOfID(const QString& id);

// What an identity code may be, wherever one is entered, stored or written to a device (the
// inverter list, the settings, the control panel's writes, the operators' commands): 4 hex
// digits of a model 1..6 for an inverter, 8 hex digits of the modem's numbering for a modem.
// Callers pass the trimmed text.
bool IsValidInverterID(const QString& id);
bool IsValidModemID(const QString& id);

}  // namespace qzm
