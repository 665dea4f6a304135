#include "Startup.h"

#include "core/StartupRules.h"
#include "core/Texts.h"

namespace qzm {

bool RunStartup(StationActions actions, SharedState& state, MessageUi& log, StartupView& view) {
  view.BeforeLoad();
  if (!actions.session.loadSettings()) {
    // Running on without the settings would lose every later save.
    view.LoadFailed(actions.session.loadError());
    return false;
  }
  RepairOperatingWindow(state);
  view.SettingsLoaded();
  if (state.bFirstRun) {
    log.AddStatusLog(LangText(state, Txt::SetUpModemFirst), LogColour::Normal);
    view.ShowFirstRun();
  } else {
    view.ShowPlant();
    log.AddStatusLog(LangText(state, Txt::SystemReady), LogColour::Normal);
    if (const int missing = MissingConnectionSettings(state)) {
      log.AddStatusLog(LangText(state, missing), LogColour::Normal);
      view.ShowMissingSetting();
    } else {
      actions.link.connectAndTest();
    }
    view.PlantStarted();
  }
  // From here on the operator's own attempts to connect show their failures in a box.
  actions.link.endStartUp();
  return true;
}

}  // namespace qzm
