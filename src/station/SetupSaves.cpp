// The setup page's use cases: the settings save with its reconnect decision, the inverter
// list save with its connect, and initialising the system.

#include "Station.h"

#include "core/StartupRules.h"

namespace qzm {

SettingsSaveResult Station::saveSettings(const SettingsForm& form) {
  SettingsSaveResult result;
  // A failed write has been rolled back: memory keeps the settings as they were.
  if (!settings_->SaveSettings(form)) {
    result.error = settings_->LastError;
    return result;
  }
  result.saved = true;
  const bool linkChanged = LinkSettingsChanged(form, state_);
  ApplySettings(form, state_);
  state_.bFirstRun = false;
  LinkState& link = link_->Context().st;
  if (isConnected() && linkChanged) {
    link_->DisConnect();
    result.reconnect = true;
  } else {
    // An operator who stopped the link has seen why; the saved settings are told otherwise.
    result.confirm = !link.stopRequested;
  }
  link.stopRequested = false;
  return result;
}

ListSaveResult Station::saveInverterListAndConnect(const QString& modemId,
                                                   const std::vector<InverterListEntry>& entries) {
  ListSaveResult result;
  if (isConnected()) disconnect();
  const InverterTable before = TakeInverterTable(state_);
  ApplyInverterList(state_, modemId, entries);
  if (!settings_->SaveInverterList()) {
    // Rolled back: the station goes on with the list the system database still holds.
    RestoreInverterTable(state_, before);
    result.error = settings_->LastError;
    return result;
  }
  result.saved = true;
  saveMStatus();
  if (state_.bFirstRun) {
    result.settingsMissing = true;
    return result;
  }
  screen_->plant.SetList();
  if (!isConnected()) connectAndTest();
  return result;
}

void Station::initializeSystem() {
  // The history must not be emptied under a save that is letting events through.
  WhenNoSaveRuns([this] { settings_->InitializeSystem(*screen_); });
}

}  // namespace qzm
