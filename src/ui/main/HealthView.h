#pragma once
// The plant's health as the station judged it: every inverter, worst first, with its class,
// the reason in words, its energy against its peers' median and its last days as small bars.
// A click on a row selects that inverter, as a click on its tile does.

#include "core/SharedState.h"
#include "core/health/PlantHealthSnapshot.h"

#include <QWidget>

#include <vector>

class QLabel;
class QTableWidget;

namespace qzm {

class HealthView : public QWidget {
  Q_OBJECT

 public:
  explicit HealthView(const SharedState& state, QWidget* parent = nullptr);

  // The rows follow the snapshot (again after a language switch: ShowHealth(last())).
  void ShowHealth(const PlantHealthSnapshot& health);
  const PlantHealthSnapshot& last() const { return last_; }
  // The caption of the tab that holds the view: inverters online and those to check.
  QString Caption() const;
  // The slot of each row, worst first.
  const std::vector<int>& rowSlots() const { return slots_; }

  QTableWidget* table = nullptr;
  QLabel* notYet = nullptr;

  // The reason comes last: it is the longest and may be cut, the bars should not be.
  enum Column { kColInverter, kColClass, kColRatio, kColDays, kColReason, kColumns };
  // The days column's item holds the day ratios under this role (a judged day's ratio; -1 for
  // a day not judged).
  static constexpr int kDaysRole = Qt::UserRole + 1;

 signals:
  void inverterChosen(int slot);

 private:
  const SharedState& state_;
  PlantHealthSnapshot last_;
  std::vector<int> slots_;
};

}  // namespace qzm
