/*
 * Builds a frameless window as a three-by-three grid: caption bar and body in the middle cell,
 * eight resize strips around it. Strips and move handles share one event filter, which arms on a
 * left press and passes the first drag to the window system as a move or a resize. iFormStatus_ is
 * the state the parts share: ToggleMaximise sets it, and while it is 1 the filter starts no drag
 * and the strips show a plain arrow.
 */
#include "BorderlessWindow.h"

#include "CaptionButton.h"

#include <algorithm>

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace qzm {

namespace {

// Without autoFillBackground a plain child widget would not paint its palette colour.
QWidget* Plate(QWidget* parent, const QColor& colour) {
  auto* w = new QWidget(parent);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, colour);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
  return w;
}

// The logo: a small sun on the caption bar.
QPixmap Logo() {
  QPixmap pix(24, 24);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 214, 64), 1.6));
  // Eight rays, 45 degrees apart, are drawn around the centre (12, 12). Their tips lie 10.5 from
  // it, so they fit the 24-pixel picture, and they start at 7.5, clear of the disc of radius 5.
  for (int k = 0; k < 8; ++k) {
    p.save();
    p.translate(12, 12);
    p.rotate(45 * k);
    p.drawLine(QPointF(0, -7.5), QPointF(0, -10.5));
    p.restore();
  }
  p.setBrush(QColor(255, 214, 64));
  p.drawEllipse(QPointF(12, 12), 5, 5);
  return pix;
}

// buttons() is the whole set held down, so left together with right fails the test, as does any
// modifier key.
bool LeftAlone(const QMouseEvent* e) {
  return e->buttons() == Qt::LeftButton && e->modifiers() == Qt::NoModifier;
}

}  // namespace

BorderlessWindow::BorderlessWindow(const FrameLook& look, QWidget* parent)
    : QWidget(parent), look_(look) {
  // Keeps this a top-level window even when it has a parent, which then only owns it.
  setWindowFlag(Qt::Window);
  setWindowFlag(Qt::FramelessWindowHint);

  // Caption bar: logo, title, the owner's slot, the picture buttons.
  pnlTop = Plate(this, look.accent);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  pnlTop->setFixedHeight(kCaptionHeight);
  imgLogo = new QLabel(pnlTop);
  imgLogo->setObjectName(QStringLiteral("Image4"));
  imgLogo->setFixedSize(24, 24);
  imgLogo->setPixmap(Logo());
  lblSystemTitle = new QLabel(pnlTop);
  lblSystemTitle->setObjectName(QStringLiteral("lblSystemTitle"));
  QFont titleFont = lblSystemTitle->font();
  titleFont.setPixelSize(16);
  lblSystemTitle->setFont(titleFont);
  QPalette titlePal = lblSystemTitle->palette();
  titlePal.setColor(QPalette::WindowText, QColor(239, 239, 239));
  lblSystemTitle->setPalette(titlePal);
  // The caption follows setWindowTitle, so derived windows need not touch the label.
  connect(this, &QWidget::windowTitleChanged, lblSystemTitle, &QLabel::setText);

  auto* caption = new QHBoxLayout(pnlTop);
  caption->setContentsMargins(0, 0, 0, 0);
  caption->setSpacing(4);
  caption->addWidget(imgLogo);
  caption->addWidget(lblSystemTitle, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(0);
  if (look.minimiseButton) {
    imgMin = new CaptionButton(CaptionButton::Kind::Minimise, pnlTop);
    imgMin->setObjectName(QStringLiteral("imgMin"));
    buttons->addWidget(imgMin, 0, Qt::AlignTop);
    // The slot is virtual, so a derived class's override is what the click runs.
    connect(imgMin, &QAbstractButton::clicked, this, &BorderlessWindow::minimiseClicked);
  }
  imgMax = new CaptionButton(CaptionButton::Kind::Maximise, pnlTop);
  imgMax->setObjectName(QStringLiteral("imgMax"));
  imgClose = new CaptionButton(CaptionButton::Kind::Close, pnlTop);
  imgClose->setObjectName(QStringLiteral("imgClose"));
  buttons->addWidget(imgMax, 0, Qt::AlignTop);
  buttons->addWidget(imgClose, 0, Qt::AlignTop);
  caption->addLayout(buttons);
  connect(imgMax, &QAbstractButton::clicked, this, &BorderlessWindow::ToggleMaximise);
  connect(imgClose, &QAbstractButton::clicked, this, &BorderlessWindow::closeClicked);
  // Entering one button puts the others back to their normal picture.
  for (CaptionButton* b : {imgMin, imgMax, imgClose}) {
    // imgMin stays null when the look asks for no minimise button.
    if (!b) continue;
    connect(b, &CaptionButton::entered, this, [this, b] {
      for (CaptionButton* other : {imgMin, imgMax, imgClose})
        if (other && other != b) other->setLook(CaptionButton::Look::Normal);
    });
  }

  body_ = new QWidget(this);
  auto* inner = new QVBoxLayout;
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  inner->addWidget(pnlTop);
  inner->addWidget(body_, 1);

  // The grid must be installed on the window before the first addStrip, which casts layout() to a
  // QGridLayout.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addLayout(inner, 1, 1);
  addStrip(Qt::LeftEdge | Qt::TopEdge, "imgLeftTop", Qt::SizeFDiagCursor);
  addStrip(Qt::LeftEdge, "imgLeft", Qt::SizeHorCursor);
  addStrip(Qt::LeftEdge | Qt::BottomEdge, "imgLeftBottom", Qt::SizeBDiagCursor);
  addStrip(Qt::TopEdge, "imgTop", Qt::SizeVerCursor);
  addStrip(Qt::BottomEdge, "imgBottom", Qt::SizeVerCursor);
  addStrip(Qt::RightEdge | Qt::TopEdge, "imgRightTop", Qt::SizeBDiagCursor);
  addStrip(Qt::RightEdge, "imgRight", Qt::SizeHorCursor);
  addStrip(Qt::RightEdge | Qt::BottomEdge, "imgRightBottom", Qt::SizeFDiagCursor);

  addMoveHandle(pnlTop, true);
  addMoveHandle(imgLogo, true);
  addMoveHandle(lblSystemTitle, true);
}

void BorderlessWindow::addStrip(Qt::Edges edges, const char* name, Qt::CursorShape shape) {
  QWidget* w = Plate(this, look_.accent);
  w->setObjectName(QString::fromLatin1(name));
  // Turns edges into a grid cell. Left with bottom gives row 2, column 0 and fixes both width and
  // height; left alone gives row 1, column 0 and fixes only the width, so the strip stretches with
  // the window.
  const int row = edges & Qt::TopEdge ? 0 : edges & Qt::BottomEdge ? 2 : 1;
  const int col = edges & Qt::LeftEdge ? 0 : edges & Qt::RightEdge ? 2 : 1;
  if (col != 1) w->setFixedWidth(look_.side);
  if (row == 0) w->setFixedHeight(look_.top);
  if (row == 2) w->setFixedHeight(look_.bottom);
  w->setCursor(shape);
  w->installEventFilter(this);
  static_cast<QGridLayout*>(layout())->addWidget(w, row, col);
  strips_.push_back({w, edges, shape});
}

// Matches the exact combination: the left edge alone does not find a left corner, and a
// combination without a strip gives null.
QWidget* BorderlessWindow::strip(Qt::Edges edges) const {
  for (const Strip& s : strips_)
    if (s.edges == edges) return s.widget;
  return nullptr;
}

// The filter consumes the handle's presses, moves, releases and double-clicks, so a widget that
// needs its own clicks is unsuitable as a handle.
void BorderlessWindow::addMoveHandle(QWidget* handle, bool doubleClickMaximises) {
  handle->installEventFilter(this);
  moveHandles_.push_back(handle);
  if (doubleClickMaximises) maximiseHandles_.push_back(handle);
}

QRect BorderlessWindow::workArea() const {
  if (workArea_) return *workArea_;
  const QScreen* s = screen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void BorderlessWindow::ToggleMaximise() {
  if (iFormStatus_ == 0) {
    // The bounds must be saved before setGeometry overwrites them, as restoring relies on them.
    preWindow_ = geometry();
    iFormStatus_ = 1;
    // The strips lie just outside the work area.
    const QRect a = workArea();
    // The window overhangs the area by 2 pixels left, right and below and by 1 above: an area of
    // 1920 x 1040 at (0, 0) gives 1924 x 1043 at (-2, -1).
    setGeometry(a.left() - 2, a.top() - 1, a.width() + 4, a.height() + 3);
  } else {
    iFormStatus_ = 0;
    setGeometry(preWindow_);
  }
  imgMax->setMaximisedSet(iFormStatus_ == 1);
  imgMax->setLook(CaptionButton::Look::Normal);
  updateStripCursors();
  // Emitted last, so receivers see the new bounds, picture and cursors.
  emit maximisedChanged(iFormStatus_ == 1);
}

void BorderlessWindow::updateStripCursors() {
  for (const Strip& s : strips_) s.widget->setCursor(iFormStatus_ == 1 ? Qt::ArrowCursor : s.shape);
}

void BorderlessWindow::minimiseClicked() {
  showMinimized();
}

void BorderlessWindow::closeClicked() {
  close();
}

// windowHandle() is null until the native window exists; the result is then false and nothing
// moves.
bool BorderlessWindow::beginSystemMove() {
  return windowHandle() && windowHandle()->startSystemMove();
}

bool BorderlessWindow::beginSystemResize(Qt::Edges edges) {
  return windowHandle() && windowHandle()->startSystemResize(edges);
}

// A left press arms the gesture; the first move with the left button still alone hands it to
// the window system (starting on the move keeps the caption's double-click working).
bool BorderlessWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto strip = std::find_if(strips_.begin(), strips_.end(),
                                  [watched](const Strip& s) { return s.widget == watched; });
  const bool isStrip = strip != strips_.end();
  const bool isHandle =
      std::find(moveHandles_.begin(), moveHandles_.end(), watched) != moveHandles_.end();
  if (!isStrip && !isHandle) return QWidget::eventFilter(watched, event);

  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // Each press sets the flag afresh, so pressing a second button during a waiting gesture
      // disarms it.
      armed_ = iFormStatus_ == 0 && LeftAlone(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseMove:
      if (armed_ && iFormStatus_ == 0 && LeftAlone(static_cast<QMouseEvent*>(event))) {
        // Disarmed before the hand-over, so further moves do not start a second gesture.
        armed_ = false;
        if (isStrip)
          beginSystemResize(strip->edges);
        else
          beginSystemMove();
      }
      return true;
    case QEvent::MouseButtonRelease:
      armed_ = false;
      return true;
    case QEvent::MouseButtonDblClick:
      // Strips are not in maximiseHandles_, so a double-click on them is swallowed without effect.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
          std::find(maximiseHandles_.begin(), maximiseHandles_.end(), watched) !=
              maximiseHandles_.end())
        ToggleMaximise();
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

// Escape calls close() directly and does not pass through closeClicked, so an override of that
// does not see it.
void BorderlessWindow::keyPressEvent(QKeyEvent* event) {
  if (look_.closeOnEscape && event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Maximising is the own maximise only: a maximise from the window system is undone.
void BorderlessWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Clearing the flag can raise another state change, but by then the maximised bit is gone and
  // the recursion ends. Other state bits are kept.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
    setWindowState(windowState() & ~Qt::WindowMaximized);
}

}  // namespace qzm
