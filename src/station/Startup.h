#pragma once
// The station's start-up, once for every front end: the settings and totals are read, the
// operating window is repaired, and a plant that is set up connects on its own. Each front end
// shows the steps its own way (the window fills its pages, the headless station only logs).

#include "StationActions.h"
#include "core/ui/MessageUi.h"

namespace qzm {

// What a front end shows at each step of the start-up. Only the failed load must be shown;
// a front end without pages leaves the rest as they are.
class StartupView {
 public:
  virtual ~StartupView() = default;
  // The settings are about to be read.
  virtual void BeforeLoad() {}
  // The system database could not be read: the station cannot run.
  virtual void LoadFailed(const QString& error) = 0;
  // The settings and totals are read and the operating window repaired.
  virtual void SettingsLoaded() {}
  // Nothing is set up yet: the operator is guided to the setup.
  virtual void ShowFirstRun() {}
  // The stored plant, before it is connected.
  virtual void ShowPlant() {}
  // The automatic connection cannot be made: a setting it needs is missing.
  virtual void ShowMissingSetting() {}
  // The plant runs: connecting, or waiting for the missing setting.
  virtual void PlantStarted() {}
};

// Runs the start-up; false when the system database could not be read.
bool RunStartup(StationActions actions, SharedState& state, MessageUi& log, StartupView& view);

}  // namespace qzm
