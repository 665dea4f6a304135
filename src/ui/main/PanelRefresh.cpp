#include "PanelRefresh.h"

#include "CoalescedRefresh.h"
#include "FaultList.h"
#include "StatusPanels.h"

namespace qzm {

PanelRefresh::PanelRefresh(StatusPanels& panels, FaultListPanel& faults, QObject* parent)
    : QObject(parent), panels_(panels), faults_(faults) {
  due_ = new CoalescedRefresh([this](int parts) { runDue(parts); }, kDelayMs, this);
}

void PanelRefresh::RequestSummary() {
  due_->Request(kSummary);
}

void PanelRefresh::RequestSelection() {
  due_->Request(kSelection);
}

void PanelRefresh::RequestFaults() {
  due_->Request(kFaults);
}

void PanelRefresh::ShowSummary() {
  panels_.ShowPlantSummary();
  due_->Done(kSummary);
}

void PanelRefresh::ShowSelection() {
  panels_.GetDetailListSelectionInfo();
  due_->Done(kSelection | kSummary);
}

void PanelRefresh::ShowFaults() {
  faults_.SetListFault();
  due_->Done(kFaults);
}

void PanelRefresh::runDue(int parts) {
  // Parts 3 (selection and summary) runs ShowSelection alone; parts 6 adds the faults.
  if (parts & kSelection)
    ShowSelection();
  else if (parts & kSummary)
    ShowSummary();
  if (parts & kFaults) ShowFaults();
}

}  // namespace qzm
