/*
 * Paints a lamp from two flags: the connection picks the colour, and the timer flips the lit half
 * each second from construction on. Both changes only request a repaint, and blinked() lets others
 * follow the same beat.
 */
#include "PortLamp.h"

#include <QMouseEvent>
#include <QPainter>

namespace qzm {

PortLamp::PortLamp(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("iPortStatus"));
  setFixedSize(sizeHint());
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &PortLamp::Blink);
  timer_.start();
}

void PortLamp::SetConnected(bool connected) {
  connected_ = connected;
  update();
}

QColor PortLamp::colour() const {
  return connected_ ? QColor(0, 255, 0) : QColor(255, 0, 0);
}

void PortLamp::Blink() {
  active_ = !active_;
  update();
  emit blinked();
}

void PortLamp::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

void PortLamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor lit = colour();
  // darker(300) divides the brightness by three, so the dark half of lime has a green value of 85
  // instead of 255.
  const QColor face = active_ ? lit : lit.darker(300);
  QRadialGradient g(QPointF(width() * 0.38, height() * 0.35), width() * 0.6);
  g.setColorAt(0, face.lighter(active_ ? 170 : 120));
  g.setColorAt(1, face);
  p.setPen(QPen(QColor(40, 40, 40), 1.5));
  p.setBrush(g);
  p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
}

}  // namespace qzm
