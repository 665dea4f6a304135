/*
 * Replaces the plant's inverter list in place and can put the former one back. ApplyInverterList
 * saves what a kept inverter must not lose, resets every slot and refills them from the entries,
 * in that order. TakeInverterTable has to run before it, so that RestoreInverterTable has the
 * former slots to copy back.
 */
#include "InverterList.h"

#include <algorithm>

namespace qzm {

void ApplyInverterList(SharedState& state, const QString& modemId,
                       const std::vector<InverterListEntry>& entries) {
  struct Carried {
    std::int32_t status = StatusOn;
    std::int32_t track = 100;
    double kwhDay = 0;
  };
  // Gathered by ID before the reset clears the slots, because an inverter may move: one going from
  // slot 5 to slot 2 takes its energy of today along. A new ID gets the defaults.
  std::vector<Carried> carried(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (const int old = FindInverter(state, entries[k].id)) {
      const InverterSlot& s = state.slot(old);
      carried[k] = {s.InverterStatus, s.PowerTrack, s.KwhDay};
    }
  }

  const double kwhDay = state.PlantKwhDay, kwhMonth = state.PlantKwhMonth,
               kwhYear = state.PlantKwhYear, kwhAll = state.PlantKwhAll;
  state.ResetInverters();
  state.PlantKwhDay = kwhDay;
  state.PlantKwhMonth = kwhMonth;
  state.PlantKwhYear = kwhYear;
  state.PlantKwhAll = kwhAll;
  // ResetInverters leaves AcCurrentCode alone, so a slot would otherwise keep the code of the
  // inverter it held before.
  for (int n = 1; n <= kMaxInverters; ++n) state.slot(n).AcCurrentCode = 0;

  QString saved;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    InverterSlot& s = state.slot(static_cast<int>(k) + 1);
    s.InverterID = entries[k].id;
    s.InverterModel = ModelOfID(entries[k].id);
    s.InverterStatus = carried[k].status;
    s.PowerTrack = carried[k].track;
    s.KwhDay = carried[k].kwhDay;
    s.PatrolFlag = entries[k].patrol;
    s.Group = entries[k].group;
    saved += entries[k].id;
  }
  state.MaxInverterNum = static_cast<int>(entries.size());
  state.SavedIDList = saved;
  state.ModemID = modemId;
}

InverterTable TakeInverterTable(const SharedState& state) {
  return {std::vector<InverterSlot>(state.Inverters.begin() + 1, state.Inverters.end()),
          state.MaxInverterNum, state.SavedIDList, state.ModemID};
}

// The plant totals are not in the table, since ApplyInverterList leaves them unchanged.
void RestoreInverterTable(SharedState& state, const InverterTable& table) {
  std::copy(table.inverters.begin(), table.inverters.end(), state.Inverters.begin() + 1);
  state.MaxInverterNum = table.MaxInverterNum;
  state.SavedIDList = table.SavedIDList;
  state.ModemID = table.ModemID;
}

}  // namespace qzm
