/*
 * Ties a repeating timer to the cycle watch; a timeout calls the refresh callback only when the
 * watch returns true.
 */
#include "ViewerRefresh.h"

namespace qzm {

ViewerRefresh::ViewerRefresh(SharedState& state, Clock& clock, TDM& dm,
                             std::function<void()> refresh)
    : watch_(state, clock, dm), refresh_(std::move(refresh)) {
  timer_.setInterval(kPollMs);
  connect(&timer_, &QTimer::timeout, this, &ViewerRefresh::Poll);
}

void ViewerRefresh::Poll() {
  if (watch_.Poll()) refresh_();
}

}  // namespace qzm
