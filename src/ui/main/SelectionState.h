#pragma once
// The window's selection as the grid, the status panels, the control panel and the charts
// share it: the selected inverter, its slot number and the hand-over of the control panel's
// power bars. Main thread only.

#include <QString>

namespace qzm {

struct SelectionState {
  // ID of the selected inverter; empty = the plant total.
  QString CurSelMIID;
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
