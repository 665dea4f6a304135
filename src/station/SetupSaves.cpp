// The setup page's use cases: the settings save with its reconnect decision, the inverter
// list save with its connect, and initialising the system.

#include "Station.h"

#include "core/StartupRules.h"
#include "core/Texts.h"

namespace qzm {

SettingsSaveResult Station::saveSettings(const SettingsForm& form) {
  SettingsSaveResult result;
  if (viewer()) return result;
  result.problem = CheckSettings(form);
  if (!result.problem.valid()) {
    result.error = LangText(state_, result.problem.text);
    return result;
  }
  // A failed write has been rolled back: memory keeps the settings as they were.
  if (!settings_->SaveSettings(form)) {
    result.error = settings_->LastError;
    return result;
  }
  result.saved = true;
  const bool linkChanged = LinkSettingsChanged(form, state_);
  ApplySettings(form, state_);
  state_.bFirstRun = false;
  tell(&StationEvents::InverterListChanged);  // the modem ID may have changed
  if (isConnected() && linkChanged) {
    link_->DisConnect();
    result.reconnect = true;
  } else {
    // An operator who stopped the link has seen why; the saved settings are told otherwise.
    result.confirm = !link_->OperatorStopped();
  }
  link_->ForgetOperatorStop();
  return result;
}

ListSaveResult Station::saveInverterListAndConnect(const QString& modemId,
                                                   const std::vector<InverterListEntry>& entries) {
  ListSaveResult result;
  if (viewer()) return result;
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
  health_->Reload();
  tell(&StationEvents::InverterListChanged);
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
  if (viewer()) return;
  const StationUi& screen = *screen_;
  if (!dialogs_->AskYesNo(LangText(state_, Txt::Confirm), LangText(state_, Txt::AskReinitialise),
                          false))
    return;
  // The history must not be emptied under a running save.
  WhenNoSaveRuns([this, &screen] {
    screen.log.SetBusyCursor(true);
    disconnect();  // also ends the attempts to connect
    const bool ok = settings_->EraseAll();
    health_->Reload();
    tell(&StationEvents::InverterListChanged);
    if (ok) {
      disconnect();
      screen.plant.SetListClear();
      screen.plant.ShowPlantSummary();
      screen.plant.ShowOptionBoxes();
      screen.charts.GetDayChart();
      screen.charts.GetMonthChart();
      screen.log.AddStatusLog(LangText(state_, Txt::InitialiseDone), LogColour::Green);
    } else {
      screen.log.AddStatusLog(LangText(state_, Txt::InitialiseFailed), LogColour::Red);
    }
    screen.log.SetBusyCursor(false);
    // The station starts again as a first run.
    if (ok) screen.session.RequestClose();
  });
}

}  // namespace qzm
