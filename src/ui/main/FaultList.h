#pragma once
// The list of inverters that do not answer, in a tab whose caption counts them.

#include "core/SharedState.h"

#include <QTabWidget>

class QTableWidget;

namespace qzm {

class FaultListPanel : public QTabWidget {
  Q_OBJECT

 public:
  explicit FaultListPanel(SharedState& state, QWidget* parent = nullptr);

  // Rebuilds the rows (No., Model, ID) of every inverter in state Fault and the tab caption.
  void SetListFault();
  // The header texts, set once when the window is first shown (not translated).
  void SetHeaderTexts();

  QTableWidget* FaultList = nullptr;

 private:
  SharedState& state_;
  bool bInCreatDetailFaultList = false;
};

}  // namespace qzm
