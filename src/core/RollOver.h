#pragma once
// Restart of the day, month and year energy totals when the date moves on; run by the
// polling scheduler's clock tick before it starts a cycle.

#include <QDate>

namespace qzm {

class SharedState;

// When LastSaveDate is no longer `today`: LastSaveDate becomes today, every KwhDay and
// PlantKwhDay restart at 0, PlantKwhMonth when the month (or year) changed, PlantKwhYear
// when the year changed. PlantKwhAll never restarts. True when anything was reset.
bool RollOverTotals(SharedState& state, const QDate& today);

}  // namespace qzm
