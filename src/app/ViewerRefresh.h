#pragma once
// The viewer's refresh: every few seconds it looks at the newest cycle the station has
// recorded on the server and, when there is a new one, lets the window read everything again.
// Between the station's cycles it costs one small read per look.

#include <QObject>
#include <QTimer>

#include <functional>

#include "storage/RecordedCycleWatch.h"

namespace qzm {

class ViewerRefresh : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 10000;

  ViewerRefresh(SharedState& state, Clock& clock, TDM& dm, std::function<void()> refresh);
  void Start() { timer_.start(); }
  // One look, as the timer takes it.
  void Poll();

 private:
  RecordedCycleWatch watch_;
  std::function<void()> refresh_;
  QTimer timer_;
};

}  // namespace qzm
