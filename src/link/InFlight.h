#pragma once
// The command in flight, one state machine for the executor and the connection test alike:
// sent, waited for up to a time-out, judged when an answer arrives, resent, and given up
// after the last try. Its state is the answer slot and the fields next to it in LinkState;
// the owner says what settles the command and puts the request on the link.

#include "LinkState.h"

#include <functional>

namespace qzm {

class InFlight {
 public:
  struct Rules {
    int tries;         // sends before the command fails
    int timeoutTicks;  // ticks each send waits for its answer
    // Ticks between a time-out and its resend; an answer that comes meanwhile is still
    // judged. With none, the resend goes out at the next tick and replaces what came.
    int retryPauseTicks;
  };
  enum class Event {
    None,      // waiting, or nothing to do this tick
    Sent,      // the first or a further send went out
    Pausing,   // a time-out: the pause before the resend begins
    Answered,  // the answer settled the command
    Failed,    // no acceptable answer after all tries
  };
  using Judge = std::function<bool(const Answer&)>;
  using Send = std::function<void(bool first)>;

  InFlight(LinkState& st, Rules rules) : st_(st), rules_(rules) {}

  Event Tick(const Judge& settles, const Send& send);
  // Forgets the command: nothing sent, nothing received.
  void Reset();

 private:
  void sendAgain(const Send& send);
  void giveUp();
  LinkState& st_;
  Rules rules_;
};

}  // namespace qzm
