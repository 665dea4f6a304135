#pragma once
// The command in flight, one state machine for the executor and the connection test alike:
// sent, waited for up to a time-out, judged when an answer arrives, resent, and given up
// after the last try. It keeps its own state (the answer slot and the counters); the owner
// says what settles the command and puts the request on the link. The executor and the
// connection test each own one; the link hands an answer to the one whose request it sent.

#include "Answer.h"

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
  struct State {
    Answer answer;  // the answer slot
    bool waiting = false;
    bool retryDue = false;
    bool failed = false;
    int tries = 0;
    int ticks = 0;
    int resendHold = 0;  // ticks left before a retry is sent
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

  explicit InFlight(Rules rules) : rules_(rules) {}

  Event Tick(const Judge& settles, const Send& send);
  // Forgets the command: nothing sent, nothing received.
  void Reset() { st_ = State(); }

  // Received bytes that passed the acceptance test: judged at the next tick.
  void Receive(const Answer& answer) {
    st_.answer = answer;
    st_.waiting = false;
  }
  // Received bytes that are no answer: the slot is emptied and the wait goes on.
  void KeepWaiting() {
    st_.answer.clear();
    st_.waiting = true;
  }
  bool HasAnswer() const { return !st_.answer.isEmpty(); }
  const State& state() const { return st_; }

 private:
  void sendAgain(const Send& send);
  void giveUp();
  State st_;
  Rules rules_;
};

}  // namespace qzm
