#pragma once
// A tab widget repaints the whole of itself on every layout request it gets, and one reaches
// it whenever a widget anywhere on its pages changes a text: each layout passes the request
// on to the one above, whether a size changed or not. On the home page that was a repaint of
// nearly the whole window for every refresh of a panel's figures (about 20 ms each). The gate
// lets a request through only when the tab widget's own size hints changed, the one case in
// which its tab bar or its pages can move; its resizes lay it out by themselves.

#include <QObject>
#include <QSize>

class QTabWidget;

namespace qzm {

class TabRelayoutGate : public QObject {
 public:
  // Gates the tab widget's layout requests; owned by it.
  explicit TabRelayoutGate(QTabWidget* tabs);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTabWidget* tabs_;
  QSize hint_, minimumHint_, barHint_;
};

}  // namespace qzm
