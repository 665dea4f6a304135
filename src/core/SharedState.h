#pragma once
// Everything the station holds in memory for the whole run: the plant (PlantState), its
// settings (SystemSettings) and where the recording stands (RecordingClock). Where the
// installation is and how its databases are reached is not here (core/Installation.h), nor is
// the selection (the window's). One instance lives for the whole run and is passed by
// reference to the layers; a part that needs only one of the three takes only that one. Tests
// create their own, so each starts clean.

#include "PlantState.h"
#include "RecordingClock.h"
#include "SystemSettings.h"

namespace qzm {

class SharedState : public PlantState, public SystemSettings, public RecordingClock {
 public:
  bool bClosing = false;  // the operator confirmed the exit: long loads stop when they see it
};

}  // namespace qzm
