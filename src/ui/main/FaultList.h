#pragma once
// The list of inverters that do not answer, in a tab whose caption counts them.

#include "core/SharedState.h"

#include <QTabWidget>

#include <vector>

class QTableWidget;

namespace qzm {

class FaultListPanel : public QTabWidget {
  Q_OBJECT

 public:
  explicit FaultListPanel(SharedState& state, QWidget* parent = nullptr);

  // Brings the rows (No., Model, ID) of the inverters in state Fault and the tab caption up to
  // date. Only the rows that changed are touched: a refresh during a poll of many inverters
  // must not rebuild a long list.
  void SetListFault();
  // The header texts in the current language (again after a language switch).
  void SetHeaderTexts();

  QTableWidget* FaultList = nullptr;

 private:
  void setRow(int row, int slot);

  SharedState& state_;
  bool bInCreatDetailFaultList = false;
  std::vector<int> shown_;  // the slot of each row, ascending
};

}  // namespace qzm
