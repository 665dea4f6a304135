#pragma once
// Restart of the day, month and year energy totals when the date moves on; run by the
// polling scheduler's clock tick.

#include <QDate>

namespace qzm {

class SharedState;

// What changed between the last save date and today.
struct RollOver {
  bool day = false;
  bool month = false;
  bool year = false;
};

// When LastSaveDate is no longer `today`: LastSaveDate becomes today, every KwhDay and
// PlantKwhDay restart at 0, PlantKwhMonth when the month (or year) changed, PlantKwhYear
// when the year changed. PlantKwhAll never restarts. An unset LastSaveDate is only set:
// the totals loaded at start-up belong to today.
RollOver RollOverTotals(SharedState& state, const QDate& today);

}  // namespace qzm
