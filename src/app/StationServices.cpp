#include "StationServices.h"

#include "link/LinkSettings.h"

namespace qzm {

StationServices::StationServices(SharedState& state, Clock& clock, const Calibration& calibration)
    : state_(state), clock_(clock), calibration_(calibration) {}

StationServices::~StationServices() = default;

void StationServices::Build(const StationUi& ui) {
  dm_ = std::make_unique<TDM>(state_, ui.log);
  recorder_ = std::make_unique<HistoryRecorder>(state_, clock_, ui.log, *dm_);
  settings_ = std::make_unique<SettingsRecord>(state_, clock_, ui.log, *dm_, *recorder_);
  link_ = std::make_unique<DeviceLink>(state_, clock_, calibration_, ui, *recorder_);
  link_->SetUnlockByte(ReadUnlockByte(state_.CfgFileName));
}

bool StationServices::isConnected() const {
  return link_->Connected();
}
void StationServices::connectAndTest() {
  link_->ConnectAndTest();
}
void StationServices::endStartUp() {
  link_->Context().st.firstOpenFailure = false;
}
void StationServices::disconnect() {
  link_->DisConnect();
}

void StationServices::lampDoubleClick() {
  link_->LampDoubleClick();
}
void StationServices::menuConnect() {
  link_->MenuConnect();
}
void StationServices::menuDisconnect() {
  link_->MenuDisconnect();
}
void StationServices::patrolButton() {
  link_->PatrolButton();
}
void StationServices::enqueueManual(const QString& command) {
  link_->EnqueueCommand(QueueId::Manual, command);
}

bool StationServices::stopRequested() const {
  return link_->Context().st.stopRequested;
}
void StationServices::setStopRequested(bool on) {
  link_->Context().st.stopRequested = on;
}

bool StationServices::patrolHighlight(int* col, int* row) const {
  if (!link_->PatrolRunning() || !link_->HighlightOn()) return false;
  *col = link_->HighlightCol();
  *row = link_->HighlightRow();
  return true;
}

bool StationServices::saveSettings(const SettingsForm& form) {
  return settings_->SaveSettings(form);
}
QString StationServices::saveError() const {
  return settings_->LastError;
}

bool StationServices::saveInverterList() {
  return settings_->SaveInverterList();
}
bool StationServices::saveMStatus() {
  return recorder_->SaveMStatus();
}
bool StationServices::loadSettings() {
  return settings_->LoadSettings();
}
QString StationServices::loadError() const {
  return settings_->LastError;
}

bool StationServices::exitSaves() {
  state_.bClosing = true;
  saveMStatus();
  if (!dm_->CloseDatabases()) return false;
  // A station that never got connected has no interval to finish: its disconnect saves
  // would only add rows of zeros to the history.
  if (isConnected()) disconnect();
  return true;
}

}  // namespace qzm
