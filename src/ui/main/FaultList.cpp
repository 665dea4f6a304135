#include "FaultList.h"

#include "PanelStyle.h"
#include "core/Calibration.h"
#include "core/StartupRules.h"
#include "core/Texts.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>

namespace qzm {

FaultListPanel::FaultListPanel(SharedState& state, QWidget* parent)
    : QTabWidget(parent), state_(state) {
  setObjectName(QStringLiteral("RzPageControlFault"));
  FaultList = new QTableWidget(0, 3);
  FaultList->setObjectName(QStringLiteral("FaultList"));
  FaultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FaultList->setSelectionMode(QAbstractItemView::NoSelection);
  FaultList->verticalHeader()->hide();
  FaultList->verticalHeader()->setDefaultSectionSize(20);
  FaultList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FaultList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FaultList->setShowGrid(false);
  FaultList->setColumnWidth(0, 91);
  FaultList->setColumnWidth(1, 91);
  FaultList->setColumnWidth(2, 82);
  // Horizontal lines only, silver on dark.
  FaultList->setStyleSheet(DarkPanelSheet(QStringLiteral(
      "QTableWidget { background: rgb(42,42,42); color: silver; }"
      "QTableWidget::item { border-bottom: 1px solid rgb(80,80,80); }"
      "QHeaderView::section { background: rgb(64,64,64); color: silver; border: none; }")));
  addTab(FaultList, QString());
  // The caption carries the count: show it whole.
  tabBar()->setElideMode(Qt::ElideNone);
  setUsesScrollButtons(false);
  // The three columns and the scroll bar beside them, whatever the caption says: the row
  // below the panels keeps its place when the count changes.
  const int columns = 91 + 91 + 82;
  FaultList->ensurePolished();
  const int bar = FaultList->verticalScrollBar()->sizeHint().width();
  FaultList->setFixedWidth(columns + bar + 2 * FaultList->frameWidth());
  setFixedWidth(FaultList->width() + 4);
}

void FaultListPanel::SetHeaderTexts() {
  FaultList->setHorizontalHeaderLabels(
      {LangText(state_, Txt::RowNumber), LangText(state_, Txt::Model), LangText(state_, Txt::Id)});
}

void FaultListPanel::setRow(int row, int slot) {
  const InverterSlot& s = state_.slot(slot);
  const QString cells[3] = {QString::number(slot), ModelName(s.InverterModel), s.InverterID};
  for (int col = 0; col < 3; ++col) {
    QTableWidgetItem* item = FaultList->item(row, col);
    if (!item) {
      item = new QTableWidgetItem(cells[col]);
      item->setTextAlignment(Qt::AlignCenter);
      FaultList->setItem(row, col, item);
    } else if (item->text() != cells[col]) {
      item->setText(cells[col]);
    }
  }
}

void FaultListPanel::SetListFault() {
  if (!PlantConfigured(state_)) {
    // Nothing configured: nothing can run normally yet, the setup comes first.
    FaultList->setRowCount(0);
    shown_.clear();
    setTabText(0, LangText(state_, Txt::SetUpModemFirst));
    return;
  }
  if (bInCreatDetailFaultList) return;
  bInCreatDetailFaultList = true;
  std::vector<int> wanted;
  for (int k = 1; k <= state_.MaxInverterNum; ++k)
    if (state_.slot(k).InverterStatus == StatusFault) wanted.push_back(k);
  // Both lists ascend by slot: walk them together, removing and inserting only where they
  // differ; rows kept get their texts checked (a slot may hold another inverter now).
  std::size_t row = 0;
  for (const int k : wanted) {
    while (row < shown_.size() && shown_[row] < k) {
      FaultList->removeRow(static_cast<int>(row));
      shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(row));
    }
    if (row == shown_.size() || shown_[row] != k) {
      FaultList->insertRow(static_cast<int>(row));
      shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(row), k);
    }
    setRow(static_cast<int>(row), k);
    ++row;
  }
  FaultList->setRowCount(static_cast<int>(row));
  shown_.resize(row);
  const int c = static_cast<int>(row);
  const QString caption = c == 0 ? LangText(state_, Txt::AllNormal)
                                 : LangText(state_, Txt::SilentCountLead) + QString::number(c) +
                                       LangText(state_, Txt::SilentCountTail);
  if (tabText(0) != caption) setTabText(0, caption);
  bInCreatDetailFaultList = false;
}

}  // namespace qzm
