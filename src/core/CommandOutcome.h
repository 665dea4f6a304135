#pragma once
// What became of a command an operator (or a front end on the operator's behalf) asked for.
// The station decides it once; front ends show it and decide nothing themselves.

#include <QString>

namespace qzm {

class SharedState;

enum class CommandOutcome {
  Queued,        // handed to the link: its answer follows in the log
  NotConnected,  // the modem is not connected (or not answering)
  OutsideHours,  // outside the operating hours the plant is commanded in
  Invalid,       // the value or the inverter is not one the station accepts
  Busy,          // the link is busy with the operator's earlier commands
  Refused,       // refused for another reason, named in the log (a viewer, a command flood)
};

// Why a command was not queued, in the current language, as a short phrase ("the station is
// not connected") that each front end puts into its own sentence, so all of them give the
// same reason in the same words. Empty for Queued.
QString CommandOutcomeText(CommandOutcome outcome, const SharedState& state);

}  // namespace qzm
