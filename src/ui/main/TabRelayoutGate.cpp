/*
 * Filters a tab widget's events, dropping a layout request whose three size hints equal those
 * remembered from the last one let through.
 */
#include "TabRelayoutGate.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

namespace qzm {

TabRelayoutGate::TabRelayoutGate(QTabWidget* tabs) : QObject(tabs), tabs_(tabs) {
  tabs->installEventFilter(this);
}

bool TabRelayoutGate::eventFilter(QObject* watched, QEvent* event) {
  if (watched != tabs_ || event->type() != QEvent::LayoutRequest) return false;
  const QSize hint = tabs_->sizeHint();
  const QSize minimumHint = tabs_->minimumSizeHint();
  const QSize barHint = tabs_->tabBar()->sizeHint();
  // Returning true swallows the request, so the tab widget never handles it.
  if (hint == hint_ && minimumHint == minimumHint_ && barHint == barHint_) return true;
  hint_ = hint;
  minimumHint_ = minimumHint;
  barHint_ = barHint;
  return false;
}

}  // namespace qzm
