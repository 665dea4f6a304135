/*
 * Builds a framed box that is placed by move() over its parent window. The constructor leaves it
 * hidden and filters the window's events; ShowConnecting then sizes, centres and raises it, and a
 * resize of the window centres it again.
 */
#include "ConnectingPanel.h"

#include "BusyAnimation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace qzm {

int CentredOffset(int outer, int inner) {
  // An inner size larger than the outer also gives 0, which keeps the left or top edge visible:
  // 100 and 97 give 3 / 2 = 1, 100 and 98 give 0.
  return outer - inner < 3 ? 0 : (outer - inner) / 2;
}

ConnectingPanel::ConnectingPanel(QWidget* window) : QFrame(window) {
  setObjectName(QStringLiteral("pnlConnecting"));
  setFrameShape(QFrame::Box);
  setStyleSheet(QStringLiteral(
      "#pnlConnecting { background: rgb(250,250,250); border: 2px solid rgb(0,128,192); }"));
  imgConnecting = new BusyAnimation(32, this);
  lblConnectiong = new QLabel(this);
  lblConnectiong->setObjectName(QStringLiteral("lblConnectiong"));
  QFont f = lblConnectiong->font();
  f.setPixelSize(15);
  lblConnectiong->setFont(f);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(18, 14, 24, 14);
  layout->setSpacing(12);
  layout->addWidget(imgConnecting);
  layout->addWidget(lblConnectiong);
  setFixedHeight(64);
  hide();
  window->installEventFilter(this);
}

void ConnectingPanel::Centre() {
  const QWidget* w = parentWidget();
  move(CentredOffset(w->width(), width()), CentredOffset(w->height(), height()));
}

void ConnectingPanel::ShowConnecting(bool show) {
  for (QWidget* w : covered_) w->setEnabled(!show);
  if (show) {
    // Must come before Centre(), which works from the panel's current size.
    adjustSize();  // the wording depends on the language
    Centre();
    QFrame::show();
    raise();
    imgConnecting->start();
  } else {
    imgConnecting->stop();
    hide();
  }
}

bool ConnectingPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) Centre();
  return QFrame::eventFilter(watched, event);
}

}  // namespace qzm
