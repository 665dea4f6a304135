#include "InFlight.h"

namespace qzm {

void InFlight::sendAgain(const Send& send) {
  send(false);
  st_.failed = st_.retryDue = false;
  ++st_.tries;
  st_.waiting = true;
  st_.ticks = 0;
}

void InFlight::giveUp() {
  st_.failed = true;
  st_.retryDue = st_.waiting = false;
  st_.ticks = 0;
}

InFlight::Event InFlight::Tick(const Judge& settles, const Send& send) {
  State& st = st_;
  if (st.failed) return Event::Failed;
  if (st.retryDue) {
    if (rules_.retryPauseTicks > 0) {
      // An answer that arrives late, before or during the pause, is judged like any other:
      // if it is the answer, the resend is not needed.
      if (!st.answer.isEmpty()) {
        if (settles(st.answer)) {
          st.resendHold = 0;
          return Event::Answered;
        }
        st.answer.clear();
      }
      if (st.resendHold == 0) {
        st.resendHold = rules_.retryPauseTicks;
        return Event::Pausing;
      }
      if (--st.resendHold > 0) return Event::None;
    }
    st.answer.clear();
    sendAgain(send);
    return Event::Sent;
  }
  if (!st.answer.isEmpty()) {
    if (settles(st.answer)) return Event::Answered;
    // Not the answer: resent at once, or given up at the next tick.
    st.answer.clear();
    if (st.tries < rules_.tries) {
      sendAgain(send);
      return Event::Sent;
    }
    giveUp();
    return Event::None;
  }
  if (st.waiting) {
    if (st.ticks < rules_.timeoutTicks) ++st.ticks;
    if (st.ticks >= rules_.timeoutTicks) {
      if (st.tries < rules_.tries)
        st.retryDue = true;
      else
        giveUp();
      st.waiting = false;
      st.ticks = 0;
    }
    return Event::None;
  }
  send(true);
  st.failed = st.retryDue = false;
  st.tries = 1;
  st.waiting = true;
  st.ticks = 0;
  return Event::Sent;
}

}  // namespace qzm
