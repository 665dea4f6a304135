#pragma once
// The selection as the grid, the status panels and the control panel share it: the selected
// slot number and the hand-over of the control panel's power bars. Main thread only.

#include <QString>

namespace qzm {

struct SelectionState {
  // Slot number of the selected inverter as decimal text; empty when none.
  QString CurSelNum;
  // The operator holds a power bar (from mouse-down until the adjustment is queued).
  bool bPowerBarHeld = false;
  // The bars were last positioned by the selection refresh (selection cleared).
  bool bPowerBarPreset = false;
  // A keyboard change of the limit has not been sent yet.
  bool bPowerKeyAdjust = false;
};

}  // namespace qzm
