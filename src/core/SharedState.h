#pragma once
// Everything the station knows about the plant: the inverter slots with their last decoded
// values, the plant energy totals, the recording clock, the selection and the settings. Where
// the installation is and how its databases are reached is not here (core/Installation.h).
// One instance lives for the whole run and is passed by reference to every layer; tests
// create their own, so each starts clean.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

namespace qzm {

// Values marked x10000 are signed 64-bit integers holding the quantity times 10000.
using Fixed4 = std::int64_t;

constexpr int kMaxInverters = 999;

enum InverterState : std::int32_t { StatusOn = 0, StatusOff = 1, StatusFault = 2, StatusNull = 3 };

// What this run has heard of an inverter: nothing yet (its state is the stored one), an answer
// to its last request (its readings are current), or silence (it failed its last request, or
// the modem is lost).
enum class Heard : std::uint8_t { NotYet, Answering, Silent };

enum Protocol : std::int32_t {
  ProtoSerial = 0,
  ProtoUdp = 1,
  ProtoTcpClient = 2,
  ProtoTcpServer = 3
};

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

class SharedState {
 public:
  SharedState();

  // Slots 1..999 (index 0 unused).
  std::array<InverterSlot, kMaxInverters + 1> Inverters;
  InverterSlot& slot(int n) { return Inverters[static_cast<std::size_t>(n)]; }
  const InverterSlot& slot(int n) const { return Inverters[static_cast<std::size_t>(n)]; }

  // Plant totals, kWh.
  double PlantKwhDay = 0;
  double PlantKwhMonth = 0;
  double PlantKwhYear = 0;
  double PlantKwhAll = 0;

  // Date of the last roll-over check of the totals, and the five-minute boundary the poll
  // started last (hour, minute). Only the poll scheduler moves the boundary; what has been
  // recorded is tracked per slot (RecordDue).
  QDate LastSaveDate;
  std::int32_t LastSaveHour = 0;
  std::int32_t LastSaveMinute = -1;
  QDateTime LastCycleEnd;  // when the last poll cycle was completed and recorded; null: none yet
  std::int32_t CurDataYear = 0;
  bool bClosing = false;

  // Settings variables (stored in the SYSTEMINFO row).
  std::int32_t iLanguage = 0;  // 0 system, 1 English, 2 simplified, 3 traditional Chinese
  QString CompanyName;
  QString SysTitle;
  bool bFirstRun = false;
  bool bMinimizeToTray = false;
  bool bCloseToTray = false;
  bool bAutoPatrol = true;
  std::int32_t iProtocol = ProtoSerial;
  QString ModemID;
  QString ModemPort;
  QString HostIP;
  std::int32_t HostPort = 0;
  std::int32_t LocalHostPort = 0;
  std::int32_t BaudRate = 9600;
  std::int32_t Parity = 0;
  std::int32_t ByteSize = 3;
  std::int32_t StopBits = 0;
  std::int32_t DayChartFrom = 0;  // operating window, hours 1..24
  std::int32_t DayChartTo = 0;
  // The plant is polled, recorded and commanded from the start of hour DayChartFrom to the
  // start of hour DayChartTo.
  bool InOperatingHours(int hour) const { return DayChartFrom <= hour && hour < DayChartTo; }
  Fixed4 SellPowerPrice = 0;  // money per kWh x10000
  std::int32_t MaxInverterNum = 0;
  QString SavedIDList;

  // Start-up reset of the slots and plant totals; MaxInverterNum becomes 0.
  void ResetInverters();

  // Interface text n in the current language.
  QString LangText(int n) const;
};

// Slot of the inverter with this identity code (exact comparison), 0 if none or blank.
int FindInverter(const SharedState& state, const QString& id);

// Model code 0..7: the top three bits of the first byte of the identity code.
std::int32_t ModelOfID(const QString& id);

bool IsValidInverterID(const QString& id);
bool IsValidModemID(const QString& id);

}  // namespace qzm
