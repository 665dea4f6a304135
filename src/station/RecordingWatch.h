#pragma once
// Whether the history keeps up with the polling, decided once for every front end. The
// recording reports its writer's state; this says when the operator is to hear that the
// history is behind (a write failed, or a record has waited so long that the database cannot
// be answering) and when that is over: a red line once and a green one when it clears, the
// connection view's notice, and the front ends that follow the station.

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

#include "storage/RecordWriter.h"

namespace qzm {

class ConnectionView;
class HistoryRecorder;
class MessageUi;
struct SystemSettings;

struct RecordingStatus {
  bool behind = false;
  int waiting = 0;   // cycles not yet in the history
  QDateTime oldest;  // the oldest of them
};

class RecordingWatch : public QObject {
  Q_OBJECT

 public:
  // A record waiting this long means the writer is held up inside the database.
  static constexpr qint64 kStuckMs = 30000;
  static constexpr int kCheckMs = 1000;

  // `stuckMs`: how long a record may wait before the history counts as behind.
  RecordingWatch(HistoryRecorder& recorder, const SystemSettings& settings, MessageUi& log,
                 ConnectionView& view, qint64 stuckMs = kStuckMs);
  void Start() { timer_.start(); }
  // Looks at the writer's state now (on every event of the recording, and every second).
  void Check();

  const RecordingStatus& Status() const { return status_; }
  // Called when Status() changed.
  std::function<void()> changed;

 private:
  HistoryRecorder& recorder_;
  const SystemSettings& settings_;
  MessageUi& log_;
  ConnectionView& view_;
  const qint64 stuckMs_;
  RecordingStatus status_;
  QTimer timer_;
};

}  // namespace qzm
