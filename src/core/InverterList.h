#pragma once
// The inverter list as the setup page stores it: slot k holds entry k, an inverter kept
// across the change keeps its status, power limit and energy of today, and the plant totals
// stay as they are. The installation builder stores its plants the same way.

#include "SharedState.h"

#include <QString>

#include <vector>

namespace qzm {

struct InverterListEntry {
  QString id;  // a valid identity code, upper case
  bool patrol = true;
  QString group{};  // compared within this group rather than the model; may be empty
};

// The inverter table and the list variables, to put back when the new list cannot be stored.
struct InverterTable {
  std::vector<InverterSlot> inverters;  // slots 1..999 at index 0..998
  int MaxInverterNum = 0;
  QString SavedIDList;
  QString ModemID;
};

// Rebuilds the inverter table from `entries` and sets MaxInverterNum, SavedIDList (the IDs
// joined without a separator) and ModemID.
void ApplyInverterList(SharedState& state, const QString& modemId,
                       const std::vector<InverterListEntry>& entries);

InverterTable TakeInverterTable(const SharedState& state);
void RestoreInverterTable(SharedState& state, const InverterTable& table);

}  // namespace qzm
