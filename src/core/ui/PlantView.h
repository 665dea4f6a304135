#pragma once
// The inverter grid, the status panels and the fault list: what the link and the storage
// refresh when inverter records change.

namespace qzm {

struct PlantHealthSnapshot;

class PlantView {
 public:
  virtual ~PlantView() = default;

  // Repaints one inverter's tile (and the panels when it is the selected one).
  virtual void RefreshSingle(int slot) = 0;
  virtual void ShowPlantSummary() = 0;
  virtual void GetDetailListSelectionInfo() = 0;
  virtual void SetListFault() = 0;
  // Rebuilds the grid from the inverter list; SetListClear empties it.
  virtual void SetList() = 0;
  virtual void SetListClear() = 0;
  virtual void ClearGridSelection() = 0;
  virtual void ShowFirstPage() = 0;
  // Shows the option check boxes of the settings page from the settings variables.
  virtual void ShowOptionBoxes() = 0;
  // The plant's health was judged again: the health view and the tiles' marks follow it.
  virtual void ShowHealth(const PlantHealthSnapshot& /*health*/) {}
};

}  // namespace qzm
