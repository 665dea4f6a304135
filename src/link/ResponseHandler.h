#pragma once
// Judges an answer against the command in progress: status reads and five-minute data are
// decoded (link/Decode) and reported to the plant model with the acknowledgements and the
// failures (link/PlantUpdates), and the last inverter's five-minute outcome ends the cycle.
// The traffic lines of the group log and the maintenance answers are written here.

#include "Answer.h"
#include "Command.h"
#include "LinkContext.h"

namespace qzm {

class Patrol;

class ResponseHandler {
 public:
  ResponseHandler(LinkContext& ctx, Patrol& patrol) : ctx_(ctx), patrol_(patrol) {}

  // True when the answer settles the command (the executor then drops it).
  bool ParseAnswer(const Command& command, const Answer& answer);
  // The outcome of a command that got no acceptable answer after all tries.
  void ApplyCommandFailure(const Command& command);

 private:
  bool parseShort(int code, const Command& command, const Answer& answer, int slot);
  bool parseStatus(const Command& command, const Answer& answer, int slot);
  bool parseChartData(const Command& command, const Answer& answer, int slot);
  void endOfCycleIfLast(const QString& inverterId);
  LinkContext& ctx_;
  Patrol& patrol_;
};

}  // namespace qzm
