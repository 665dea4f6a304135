#pragma once
// What an operator's command needs before it is queued, for every front end alike (the grid,
// the control panel, the broker): an installation that commands its plant (a viewer only
// reads one), the modem connected, the operating hours for a status read and a power limit,
// and an inverter of the list with a value it takes. The station applies it before it queues
// anything.

#include "core/CommandOutcome.h"
#include "core/SharedState.h"

#include <QString>

namespace qzm {

enum class CommandKind {
  Status,  // a status read
  Switch,  // on or off: switching is not bound to the operating hours
  Limit,   // an output power limit in percent
};

struct CommandRequest {
  CommandKind kind = CommandKind::Status;
  QString inverterId;
  int percent = 100;  // a limit's value
};

// Where and when the command is asked for.
struct CommandSituation {
  bool viewer = false;  // the installation only reads the plant
  bool connected = false;
  int hour = 0;  // the hour of the station's clock
};

// A power limit the inverters take, in percent.
constexpr int kMinLimitPercent = 0;
constexpr int kMaxLimitPercent = 100;

// The first need the command misses, in the order above (Refused, NotConnected, OutsideHours,
// Invalid), or Queued when it may go.
CommandOutcome CheckCommand(const CommandRequest& request, const CommandSituation& situation,
                            const SharedState& state);

}  // namespace qzm
