/*
 * Builds the controls of a chart window's tool bar and hands back pointers to them. It connects no
 * signals and sets no text on the caption or the list button, so the window that calls it has to
 * do both, as TMainChartForm does in its constructor and its first show.
 */
#include "ChartWindowTools.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace qzm {

namespace {

QToolButton* ToolButton(QWidget* parent, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

ChartWindowTools AddChartWindowTools(QWidget* toolBar, QHBoxLayout* tools) {
  // The widgets get toolBar as parent and are deleted with it; the returned struct holds plain
  // pointers and owns nothing.
  ChartWindowTools t;
  t.lblSelectDate = new QLabel(toolBar);
  t.dtpChartDate = new QDateEdit(toolBar);
  t.dtpChartDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  t.dtpChartDate->setCalendarPopup(true);
  t.btnkWhList = new QPushButton(toolBar);
  t.btnLeft = ToolButton(toolBar, QStringLiteral("\u25c0"), QStringLiteral("Left"));
  t.btnRight = ToolButton(toolBar, QStringLiteral("\u25b6"), QStringLiteral("Right"));
  t.btnZoomIn = ToolButton(toolBar, QStringLiteral("+"), QStringLiteral("Zoom In"));
  t.btnZoomOut = ToolButton(toolBar, QStringLiteral("\u2212"), QStringLiteral("Zoom Out"));
  t.btnRestore = ToolButton(toolBar, QStringLiteral("\u21ba"), QStringLiteral("Restore"));
  tools->addWidget(t.lblSelectDate);
  tools->addWidget(t.dtpChartDate);
  tools->addWidget(t.btnkWhList);
  tools->addSpacing(12);
  for (QToolButton* b : {t.btnLeft, t.btnRight, t.btnZoomIn, t.btnZoomOut, t.btnRestore})
    tools->addWidget(b);
  return t;
}

}  // namespace qzm
