#pragma once
// For a viewer: the newest cycle the station has recorded (the newest TOTALPOWER stamp of
// the current year's file). Polled on a timer, it tells when the station recorded another
// cycle, so the viewer refreshes then and only then. Reads only; a year without a file yet is
// looked for again on the next poll. A look that fails lets the connection go, so the next
// one attaches afresh (a server restart leaves a connection that only seems open).

#include <QDateTime>
#include <QString>

namespace qzm {

class Clock;
class SharedState;
class TDM;

class RecordedCycleWatch {
 public:
  RecordedCycleWatch(SharedState& state, Clock& clock, TDM& dm);

  // True when the viewer is to read everything again: the newest recorded cycle differs from
  // the one the last poll saw (the first poll only takes note), or this is the first poll
  // that reads after polls that could not (what was read before may be old). False also when
  // the file cannot be read (see Failing and LastError).
  bool Poll();
  QDateTime Newest() const { return newest_; }
  // The last poll could not read; LastError says why.
  bool Failing() const { return failing_; }

  QString LastError;

 private:
  // The newest stamp (invalid while the year has no file or no cycle); false on a read error.
  bool ReadNewest(QDateTime* newest);

  SharedState& state_;
  Clock& clock_;
  TDM& dm_;
  QDateTime newest_;
  bool polled_ = false;
  bool failing_ = false;
};

}  // namespace qzm
