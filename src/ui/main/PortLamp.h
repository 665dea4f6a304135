#pragma once
// The port-status lamp: a round lamp that blinks once a second, lime while connected and red
// otherwise. A double-click is the operator's connect or disconnect request.

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace qzm {

class PortLamp : public QWidget {
  Q_OBJECT

 public:
  explicit PortLamp(QWidget* parent = nullptr);

  void SetConnected(bool connected);
  bool connected() const { return connected_; }
  // Lit or dark half of the blink.
  bool active() const { return active_; }
  QColor colour() const;
  // The once-a-second toggle (the timer's tick).
  void Blink();

  QSize sizeHint() const override { return {22, 22}; }

 signals:
  void doubleClicked();
  void blinked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QTimer timer_;
  bool connected_ = false;
  bool active_ = true;
};

}  // namespace qzm
