/*
 * Returns either the live system time or a stored moment; advancing a live clock first freezes it
 * at the present.
 */
#include "Clock.h"

namespace qzm {

QDateTime Clock::now() const {
  return fixed_ ? moment_ : QDateTime::currentDateTime();
}

void Clock::set(const QDateTime& moment) {
  fixed_ = true;
  moment_ = moment;
}

void Clock::advance(qint64 msecs) {
  if (!fixed_) set(QDateTime::currentDateTime());
  moment_ = moment_.addMSecs(msecs);
}

void Clock::useSystemTime() {
  fixed_ = false;
}

}  // namespace qzm
