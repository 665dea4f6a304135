#include "PanelStyle.h"

namespace qzm {

namespace {

const char* kScrollBars =
    "QScrollBar { background: rgb(30,30,30); border: none; margin: 0; }"
    "QScrollBar:vertical { width: 12px; }"
    "QScrollBar:horizontal { height: 12px; }"
    "QScrollBar::handle { background: rgb(96,96,96); border-radius: 3px; margin: 2px; }"
    "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: rgb(140,140,140); }"
    "QScrollBar::handle:vertical { min-height: 24px; }"
    "QScrollBar::handle:horizontal { min-width: 24px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";

}  // namespace

QString DarkPanelSheet(const QString& panelRules) {
  return panelRules + QLatin1Char(' ') + QLatin1String(kScrollBars);
}

}  // namespace qzm
