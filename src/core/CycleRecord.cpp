/*
 * Gathers the readings still due from the inverter slots into one record and sums a record's rows
 * into plant figures. TakeCycleRecord clears RecordDue as it copies a slot, so a second call skips
 * that slot until the flag is set again. The sums read only the record, not the shared state.
 */
#include "CycleRecord.h"

#include "core/Conversions.h"

namespace qzm {

TotalRow TotalOf(const CycleRecord& record, const std::vector<const HistoryRow*>& rows) {
  double power = 0;
  double energy = 0;
  for (const HistoryRow* row : rows) {
    // The running sum stays in whole ten-thousandths: two rows of 0.00004 add 0.4 each and leave
    // 0.
    power = static_cast<double>(NearestEven(power + row->PowerFive * 10000.0));
    energy = static_cast<double>(NearestEven(energy + row->KwhFive * 10000.0));
  }
  const double all = static_cast<double>(NearestEven(record.PlantKwhAll * 10000.0));
  return {power / 10000.0, energy / 10000.0, all / 10000.0};
}

TotalRow TotalOf(const CycleRecord& record) {
  std::vector<const HistoryRow*> rows;
  rows.reserve(record.rows.size());
  for (const HistoryRow& row : record.rows) rows.push_back(&row);
  return TotalOf(record, rows);
}

double EnergyOf(const CycleRecord& record) {
  double kwh = 0;
  for (const HistoryRow& row : record.rows) kwh += row.KwhFive;
  return kwh;
}

std::optional<CycleRecord> TakeCycleRecord(SharedState& state, const QDateTime& boundary) {
  CycleRecord record;
  record.stamp = boundary;
  record.PlantKwhAll = state.PlantKwhAll;
  for (int i = 1; i <= state.MaxInverterNum; ++i) {
    InverterSlot& s = state.slot(i);
    if (!s.RecordDue) continue;
    s.RecordDue = false;
    record.rows.push_back({s.InverterID, s.InverterModel, s.InverterStatus, s.DcCurrent,
                           s.DcVoltage, s.AcCurrent, s.AcVoltage, s.PowerFive, s.KwhFive,
                           s.PowerTrack, s.PowerFiveStr, s.Temperature});
  }
  // Tested after the loop, so the flags are cleared even when the rows are dropped.
  if (record.rows.empty() || !state.InOperatingHours(boundary.time().hour())) return {};
  return record;
}

}  // namespace qzm
