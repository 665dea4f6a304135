#pragma once
// A small spinning picture that shows work in progress (the task labels' busy animation and
// the connecting panel's picture). It turns only while shown and started.

#include <QTimer>
#include <QWidget>

namespace qzm {

class BusyAnimation : public QWidget {
  Q_OBJECT

 public:
  explicit BusyAnimation(int size, QWidget* parent = nullptr);

  void start();
  void stop();
  bool isRunning() const { return timer_.isActive(); }
  // One step of the turn (the timer's tick).
  void Step();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int step_ = 0;
};

}  // namespace qzm
