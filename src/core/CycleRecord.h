#pragma once
// What one poll cycle leaves for the history: a row per inverter whose reading no save has
// taken yet, and the plant's row summed from them, under the cycle's five-minute boundary.
// Taken in the thread that owns the shared state, then handed on as a value: the journal
// and the writer never look at the live slots.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

#include "core/SharedState.h"

namespace qzm {

struct HistoryRow {
  QString InverterID;
  std::int32_t InverterModel = 0;
  std::int32_t InverterStatus = StatusOn;
  Fixed4 DcCurrent = 0;
  Fixed4 DcVoltage = 0;
  Fixed4 AcCurrent = 0;
  Fixed4 AcVoltage = 0;
  double PowerFive = 0;
  double KwhFive = 0;
  std::int32_t PowerTrack = 100;
  QString PowerFiveStr;
  std::int32_t Temperature = 0;
};

struct CycleRecord {
  QDateTime stamp;         // the cycle's boundary: every row of the record carries it
  double PlantKwhAll = 0;  // the plant's lifetime energy when the cycle ended
  std::vector<HistoryRow> rows;
};

// The plant's row over some of a record's rows: power and energy summed in fixed point
// x10000, rounded after each addition (ties to even), and the lifetime total rounded.
struct TotalRow {
  double power = 0;
  double energy = 0;
  double all = 0;
};
TotalRow TotalOf(const CycleRecord& record, const std::vector<const HistoryRow*>& rows);
TotalRow TotalOf(const CycleRecord& record);

// kWh of all the record's rows.
double EnergyOf(const CycleRecord& record);

// The readings no save has taken yet, as one record stamped `boundary`; their slots are no
// longer due, so no later record takes them again. Nothing when no reading is due or the
// boundary lies outside the operating hours (those readings are dropped).
std::optional<CycleRecord> TakeCycleRecord(SharedState& state, const QDateTime& boundary);

}  // namespace qzm
