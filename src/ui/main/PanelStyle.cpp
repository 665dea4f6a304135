/*
 * Builds style sheets as plain text: a fixed one for menus, and one for dark panels that joins the
 * caller's rules with the shared scroll bar rules.
 */
#include "PanelStyle.h"

namespace qzm {

namespace {

// The adjacent literals form one string. The add-line and sub-line rules shrink the arrow buttons
// to nothing, and min-height and min-width keep the handle large enough to grab in a long list.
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

QString MenuSheet() {
  return QStringLiteral(
      "QMenu { background: rgb(245,245,245); color: black; border: 1px solid rgb(128,128,128); }"
      "QMenu::item { padding: 3px 20px; background: transparent; }"
      "QMenu::item:selected { background: rgb(0,120,215); color: white; }"
      "QMenu::item:disabled { color: rgb(150,150,150); }");
}

QString DarkPanelSheet(const QString& panelRules) {
  return panelRules + QLatin1Char(' ') + QLatin1String(kScrollBars);
}

}  // namespace qzm
