#pragma once
// The command executor: keeps exactly one command in flight, taken from the highest non-empty
// queue; sends it, waits up to 300 ticks, lets the response handling judge the answer, resends
// once and finally applies the command's failure outcome. Also the queue operations and the
// task labels.

#include "InFlight.h"
#include "LinkContext.h"

namespace qzm {

class LinkIo;
class Patrol;
class ResponseHandler;

class Executor {
 public:
  static constexpr int kTimeoutTicks = 300;
  static constexpr int kMaxTries = 2;
  static constexpr int kRetryPauseTicks = 10;  // the 100 ms pause before a resend after a time-out

  Executor(LinkContext& ctx, LinkIo& io, ResponseHandler& handler, Patrol& patrol)
      : ctx_(ctx),
        io_(io),
        handler_(handler),
        patrol_(patrol),
        flight_({kMaxTries, kTimeoutTicks, kRetryPauseTicks}) {}

  bool EnqueueCommand(QueueId q, const Command& command);
  Command NextCommand();
  void DropHeadCommand(QueueId q);
  void ClearCommandQueues();
  // Abandons the command in progress, as a disconnect does; the queues stay as they are.
  void ForgetCommandInProgress();
  // `next`: the command about to be taken when none is in progress.
  void ShowTaskStatus(const Command& next = {});
  // The busy rule of operator commands: refused while the manual or the poll queue holds one.
  bool OperatorBusy() const;

  // One tick of the executor timer.
  void Tick();
  // The request of the command in progress.
  InFlight& Flight() { return flight_; }
  const InFlight& Flight() const { return flight_; }

 private:
  void step();
  void send(bool first);
  void finishCommand();
  void startTimer();
  LinkContext& ctx_;
  LinkIo& io_;
  ResponseHandler& handler_;
  Patrol& patrol_;
  InFlight flight_;
};

}  // namespace qzm
