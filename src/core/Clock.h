#pragma once
// The one source of "now" for the whole station. In normal runs it follows the wall clock;
// tests set it to a fixed moment and advance it, so five-minute boundaries, day, month and
// year change and time-outs are driven without waiting.

#include <QDateTime>

namespace qzm {

class Clock {
 public:
  QDateTime now() const;
  QDate today() const { return now().date(); }

  // Freeze the clock at a moment (local time); it then moves only by advance().
  void set(const QDateTime& moment);
  void advance(qint64 msecs);
  // Follow the wall clock again.
  void useSystemTime();

 private:
  bool fixed_ = false;
  QDateTime moment_;
};

}  // namespace qzm
