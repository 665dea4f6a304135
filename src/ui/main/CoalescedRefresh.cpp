#include "CoalescedRefresh.h"

namespace qzm {

CoalescedRefresh::CoalescedRefresh(std::function<void(int)> run, int delayMs, QObject* parent)
    : QObject(parent), run_(std::move(run)) {
  timer_.setSingleShot(true);
  timer_.setInterval(delayMs);
  connect(&timer_, &QTimer::timeout, this, &CoalescedRefresh::runDue);
}

void CoalescedRefresh::Request(int parts) {
  due_ |= parts;
  // Not restarted by later requests: a steady stream of answers must not hold it off.
  if (due_ && !timer_.isActive()) timer_.start();
}

void CoalescedRefresh::Done(int parts) {
  due_ &= ~parts;
  if (!due_) timer_.stop();
}

void CoalescedRefresh::runDue() {
  const int parts = due_;
  due_ = 0;
  if (parts) run_(parts);
}

}  // namespace qzm
