#include "RollOver.h"

#include "SharedState.h"

namespace qzm {

bool RollOverTotals(SharedState& state, const QDate& today) {
  const QDate previous = state.LastSaveDate;
  if (previous == today) return false;
  state.LastSaveDate = today;
  for (int n = 1; n <= kMaxInverters; ++n) state.slot(n).KwhDay = 0;
  state.PlantKwhDay = 0;
  if (previous.month() != today.month() || previous.year() != today.year()) state.PlantKwhMonth = 0;
  if (previous.year() != today.year()) state.PlantKwhYear = 0;
  return true;
}

}  // namespace qzm
