/*
 * Turns a ring of spokes by moving step_ on at each timer tick and repainting; 12 steps of 80 ms
 * make a turn in 960 ms.
 */
#include "BusyAnimation.h"

#include <QPainter>

namespace qzm {

namespace {
constexpr int kSpokes = 12;
}

BusyAnimation::BusyAnimation(int size, QWidget* parent) : QWidget(parent) {
  setFixedSize(size, size);
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, &BusyAnimation::Step);
}

void BusyAnimation::start() {
  timer_.start();
}

void BusyAnimation::stop() {
  // step_ is kept, so a later start() goes on from the same position.
  timer_.stop();
}

void BusyAnimation::Step() {
  step_ = (step_ + 1) % kSpokes;
  update();
}

// Spokes of fading brightness, the brightest at the current step.
void BusyAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = width() / 2.0;
  p.translate(r, r);
  for (int k = 0; k < kSpokes; ++k) {
    // Adding kSpokes keeps the difference from going negative: step 2 and spoke 11 give age 3 and
    // alpha 201. The oldest, age 11, still has alpha 57.
    const int age = (step_ - k + kSpokes) % kSpokes;
    p.setPen(QPen(QColor(0, 148, 219, 255 - age * 18), std::max(1.5, r / 5), Qt::SolidLine,
                  Qt::RoundCap));
    p.save();
    p.rotate(k * 360.0 / kSpokes);
    p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.85));
    p.restore();
  }
}

}  // namespace qzm
