#pragma once
// Gathers the refreshes asked for while answers stream in and runs them together a moment
// later: the tiles the answers marked once a frame, the panels and lists around the grid a
// few times a second, instead of once per answer.

#include <QObject>
#include <QTimer>

#include <functional>

namespace qzm {

class CoalescedRefresh : public QObject {
  Q_OBJECT

 public:
  // Parts as bits; the runner gets the parts that are due, each once.
  CoalescedRefresh(std::function<void(int parts)> run, int delayMs, QObject* parent = nullptr);

  // Marks parts due; the first request after a run starts the delay, later ones join it.
  void Request(int parts);
  // These parts were just refreshed directly: nothing is due for them any more.
  void Done(int parts);
  bool Pending() const { return due_ != 0; }

 private:
  void runDue();

  std::function<void(int)> run_;
  QTimer timer_;
  int due_ = 0;
};

}  // namespace qzm
