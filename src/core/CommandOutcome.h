#pragma once
// What became of a command an operator (or a front end on the operator's behalf) asked for.
// The station decides it once; front ends show it and decide nothing themselves.

namespace qzm {

enum class CommandOutcome {
  Queued,        // handed to the link: its answer follows in the log
  NotConnected,  // the modem is not connected (or not answering)
  OutsideHours,  // outside the operating hours the plant is commanded in
  Invalid,       // the value or the inverter is not one the station accepts
  Busy,          // the link is busy with the operator's earlier commands
  Refused,       // refused for another reason, named in the log (a viewer, a command flood)
};

}  // namespace qzm
