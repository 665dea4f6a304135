#pragma once
// Judges an answer against the command in progress and applies it to the inverter records:
// status reads and five-minute chart data decoded through the calibration tables, status
// changes, energy totals, log lines, and the end-of-cycle recording after the last inverter.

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
  void refreshPanels();
  LinkContext& ctx_;
  Patrol& patrol_;
};

}  // namespace qzm
