/*
 * Compares the last save date with today and clears the energy totals of the periods that ended.
 */
#include "RollOver.h"

#include "SharedState.h"

namespace qzm {

RollOver RollOverTotals(SharedState& state, const QDate& today) {
  RollOver r;
  const QDate old = state.LastSaveDate;
  if (today == old) return r;
  state.LastSaveDate = today;
  if (!old.isValid()) return r;
  r.day = true;
  for (int n = 1; n <= kMaxInverters; ++n) state.slot(n).KwhDay = 0;
  state.PlantKwhDay = 0;
  // The year counts too: March 2024 to March 2025 is a new month.
  if (old.year() != today.year() || old.month() != today.month()) {
    r.month = true;
    state.PlantKwhMonth = 0;
  }
  if (old.year() != today.year()) {
    r.year = true;
    state.PlantKwhYear = 0;
  }
  return r;
}

}  // namespace qzm
