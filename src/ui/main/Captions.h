/*
 * Widgets are registered once with a text number, and apply() rewrites each wording from the given
 * state, so one list serves every language change.
 */
#pragma once
// The fixed captions a widget takes from the interface text table, re-applied whenever the
// interface language changes.

#include "core/SharedState.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>

#include <vector>

namespace qzm {

class Captions {
 public:
  void add(QLabel* w, int n, const QString& suffix = {}) { items_.push_back({w, -1, n, suffix}); }
  void add(QAbstractButton* w, int n, const QString& suffix = {}) {
    items_.push_back({w, -1, n, suffix});
  }
  void addTab(QTabWidget* w, int index, int n) { items_.push_back({w, index, n, {}}); }

  void apply(const SharedState& state) const {
    for (const Item& i : items_) {
      // QPointer turns null when its widget is destroyed, so a registered widget may go before
      // this list does.
      if (!i.widget) continue;
      const QString text = state.LangText(i.n) + i.suffix;
      if (auto* l = qobject_cast<QLabel*>(i.widget.data()))
        l->setText(text);
      else if (auto* b = qobject_cast<QAbstractButton*>(i.widget.data()))
        b->setText(text);
      else if (auto* t = qobject_cast<QTabWidget*>(i.widget.data()))
        t->setTabText(i.tab, text);
    }
  }

 private:
  struct Item {
    QPointer<QWidget> widget;
    // Page position for tab widgets, -1 otherwise; inserting or moving pages after addTab shifts
    // which page gets the text.
    int tab;
    int n;
    QString suffix;
  };
  std::vector<Item> items_;
};

}  // namespace qzm
