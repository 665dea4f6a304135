// The tab widgets' layout gate: a changed figure on a page repaints the figure, not the tab
// widget around it, and a change of the tab widget's own size hints still lays it out.
#include "ui/main/TabRelayoutGate.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

struct PaintSpy : QObject {
  QRegion painted;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

TEST(TabRelayoutGate, FiguresRepaintThemselvesTabsStillFollowTheirTexts) {
  QTabWidget tabs;
  auto* page = new QWidget;
  auto* figure = new QLabel(QStringLiteral("12.5 KW"), page);
  figure->setMinimumWidth(200);  // as the panels' value labels keep their widest size
  (new QVBoxLayout(page))->addWidget(figure);
  tabs.addTab(page, QStringLiteral("Plant"));
  new TabRelayoutGate(&tabs);
  tabs.resize(600, 300);
  tabs.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
  QApplication::processEvents();

  PaintSpy spy;
  tabs.installEventFilter(&spy);
  figure->setText(QStringLiteral("13.1 KW"));
  QTest::qWait(20);  // the layout requests pass up from the page
  // What shows through the label is painted under it, nothing else.
  const QRect label(figure->mapTo(&tabs, QPoint(0, 0)), figure->size());
  EXPECT_TRUE((spy.painted - label).isEmpty()) << "the tab widget was repainted for a figure";

  const int before = tabs.tabBar()->width();
  tabs.setTabText(0, QStringLiteral("The plant's figures of today"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return tabs.tabBar()->width() > before; }))
      << "the tab bar kept its old size";
  tabs.removeEventFilter(&spy);
}

}  // namespace
}  // namespace qzm::test
