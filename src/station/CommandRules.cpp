/*
 * Checks a command against the situation and the inverter list, changing nothing; the first failed
 * test decides the answer.
 */
#include "CommandRules.h"

namespace qzm {

CommandOutcome CheckCommand(const CommandRequest& request, const CommandSituation& situation,
                            const SharedState& state) {
  if (situation.viewer) return CommandOutcome::Refused;
  if (!situation.connected) return CommandOutcome::NotConnected;
  // Switching passes at any hour; a status read or limit does not.
  if (request.kind != CommandKind::Switch && !state.InOperatingHours(situation.hour))
    return CommandOutcome::OutsideHours;
  // Only an ID the inverter list takes names an inverter, whichever front end asks.
  if (!IsValidInverterID(request.inverterId.trimmed())) return CommandOutcome::Invalid;
  const int slot = FindInverter(state, request.inverterId);
  // Slots count from 1, so 0 is no inverter.
  if (slot < 1 || slot > state.MaxInverterNum) return CommandOutcome::Invalid;
  // Both ends are allowed: 0 and 100 pass, 101 is Invalid.
  if (request.kind == CommandKind::Limit &&
      (request.percent < kMinLimitPercent || request.percent > kMaxLimitPercent))
    return CommandOutcome::Invalid;
  return CommandOutcome::Queued;
}

}  // namespace qzm
