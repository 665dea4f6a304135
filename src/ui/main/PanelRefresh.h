#pragma once
// When the panels around the grid are refreshed: a click or the first show refreshes them at
// once; the link's stream of answers only asks, and the status panels and the fault list
// follow within kDelayMs, once for all the answers in between. (The chart badge is the
// charts': it names what they show, not the selection.)

#include <QObject>

namespace qzm {

class CoalescedRefresh;
class FaultListPanel;
class StatusPanels;

class PanelRefresh : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDelayMs = 200;

  PanelRefresh(StatusPanels& panels, FaultListPanel& faults, QObject* parent = nullptr);

  // Asked for by the link: done within kDelayMs.
  void RequestSummary();
  void RequestSelection();
  void RequestFaults();
  // Done now; a refresh asked for before is no longer due.
  void ShowSummary();
  // The selected inverter's block ends with the plant summary.
  void ShowSelection();
  void ShowFaults();

 private:
  enum Part { kSummary = 1, kSelection = 2, kFaults = 4 };
  void runDue(int parts);

  StatusPanels& panels_;
  FaultListPanel& faults_;
  CoalescedRefresh* due_ = nullptr;
};

}  // namespace qzm
