#pragma once
// For a viewer: the newest cycle the station has recorded (the newest TOTALPOWER stamp of
// the current year's file). Polled on a timer, it tells when the station recorded another
// cycle, so the viewer refreshes then and only then. Reads only; a year without a file yet is
// looked for again on the next poll.

#include <QDateTime>
#include <QString>

namespace qzm {

class Clock;
class SharedState;
class TDM;

class RecordedCycleWatch {
 public:
  RecordedCycleWatch(SharedState& state, Clock& clock, TDM& dm);

  // True when the newest recorded cycle differs from the one the last poll saw (the first
  // poll only takes note). False also when the file cannot be read (see LastError).
  bool Poll();
  QDateTime Newest() const { return newest_; }

  QString LastError;

 private:
  // The newest stamp (invalid while the year has no file or no cycle); false on a read error.
  bool ReadNewest(QDateTime* newest);

  SharedState& state_;
  Clock& clock_;
  TDM& dm_;
  QDateTime newest_;
  bool polled_ = false;
};

}  // namespace qzm
