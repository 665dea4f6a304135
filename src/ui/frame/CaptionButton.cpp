/*
 * Keeps a small look state in step with the mouse and paints the button from it. The event
 * handlers set the look and leave click handling to QAbstractButton, while the setters ask for a
 * repaint only when a value changes.
 */
#include "CaptionButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace qzm {

CaptionButton::CaptionButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
  // kind_ is already set here, so sizeHint() can choose the width: 43 for close, 25 for the
  // others.
  setFixedSize(sizeHint());
  // A click on the caption leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
}

QSize CaptionButton::sizeHint() const {
  return kind_ == Kind::Close ? QSize(43, 20) : QSize(25, 20);
}

void CaptionButton::setLook(Look look) {
  if (look_ == look) return;
  look_ = look;
  update();
}

void CaptionButton::setMaximisedSet(bool on) {
  if (maximisedSet_ == on) return;
  maximisedSet_ = on;
  update();
}

void CaptionButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  setLook(Look::Hover);
  // Receivers may reset the other buttons here; this one already has its hover look.
  emit entered();
}

void CaptionButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  setLook(Look::Normal);
}

void CaptionButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) setLook(Look::Pressed);
  QAbstractButton::mousePressEvent(event);
}

void CaptionButton::mouseReleaseEvent(QMouseEvent* event) {
  // Must come before the base call, which emits clicked(): ToggleMaximise() then sets the normal
  // look, and setting hover afterwards would undo that.
  if (event->button() == Qt::LeftButton) setLook(Look::Hover);
  QAbstractButton::mouseReleaseEvent(event);
}

// The pictures are drawn: a plate that brightens on hover and darkens when pressed (red for
// close), and a white glyph.
void CaptionButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  if (look_ == Look::Hover)
    p.fillRect(r, kind_ == Kind::Close ? QColor(232, 17, 35) : QColor(255, 255, 255, 60));
  else if (look_ == Look::Pressed)
    p.fillRect(r, kind_ == Kind::Close ? QColor(160, 12, 24) : QColor(0, 0, 0, 70));

  p.setPen(QPen(QColor(239, 239, 239), 1));
  // A button of 25 by 20 has its centre at 12, 9, since QRect rounds down.
  const QPoint c = r.center();
  switch (kind_) {
    case Kind::Minimise:
      p.drawLine(c.x() - 5, c.y() + 3, c.x() + 5, c.y() + 3);
      break;
    case Kind::Maximise:
      if (maximisedSet_) {
        // The restore picture: a front square, then the top and right edges of a second one behind
        // it, shifted up and to the right.
        p.drawRect(c.x() - 5, c.y() - 2, 7, 7);
        p.drawLine(c.x() - 3, c.y() - 4, c.x() + 4, c.y() - 4);
        p.drawLine(c.x() + 4, c.y() - 4, c.x() + 4, c.y() + 3);
      } else {
        p.drawRect(c.x() - 5, c.y() - 5, 10, 9);
      }
      break;
    case Kind::Close:
      // Only the diagonals need smoothing; the straight lines of the other glyphs stay sharp
      // without it.
      p.setRenderHint(QPainter::Antialiasing);
      p.drawLine(c.x() - 4, c.y() - 4, c.x() + 4, c.y() + 4);
      p.drawLine(c.x() - 4, c.y() + 4, c.x() + 4, c.y() - 4);
      break;
  }
}

}  // namespace qzm
