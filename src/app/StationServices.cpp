#include "StationServices.h"

#include "link/LinkSettings.h"
#include "storage/InstallationPaths.h"

#include <QTimer>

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

void StationServices::StartDatabaseEngine() {
  dm_->SetupSysCon();
  dm_->ConnectSys(true);
  dm_->ConnectSys(false);
}

bool StationServices::isConnected() const {
  return link_->Connected();
}
void StationServices::connectAndTest() {
  link_->ConnectAndTest();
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

bool StationServices::saveSettings(const SettingsFields& f) {
  SettingsForm form;
  form.CompanyName = f.CompanyName;
  form.SysTitle = f.SysTitle;
  form.SellPowerPrice = f.SellPriceText.toDouble();
  form.AutoPatrol = f.bAutoPatrol;
  form.MinimizeToTray = f.bMinimizeToTray;
  form.CloseToTray = f.bCloseToTray;
  form.Language = f.iLanguage;
  form.DayChartFrom = f.DayChartFrom;
  form.DayChartTo = f.DayChartTo;
  form.Protocol = f.iProtocol;
  form.ModemPort = f.ModemPort;
  form.HostIP = f.HostIP;
  form.HostPort = f.HostPortText.toInt();
  form.LocalHostPort = f.LocalHostPortText.toInt();
  return settings_->SaveSettings(form);
}

bool StationServices::saveInverterList() {
  return settings_->SaveInverterList();
}
bool StationServices::saveMStatus() {
  return recorder_->SaveMStatus();
}
void StationServices::loadSettings() {
  settings_->LoadSettings();
}
bool StationServices::closeDatabases() {
  WriteLanguage(state_);
  return dm_->CloseDatabases();
}

void StationServices::ExitSaves() {
  state_.bClosing = true;
  saveMStatus();
  // A station that never got connected has no interval to finish: its disconnect saves
  // would only add rows of zeros to the history.
  if (closeDatabases() && isConnected()) disconnect();
}

}  // namespace qzm

namespace qzm {

void StationServices::ExitWhenIdle(const std::function<void()>& then) {
  if (recorder_ && recorder_->Saving()) {
    QTimer::singleShot(20, link_.get(), [this, then] { ExitWhenIdle(then); });
    return;
  }
  ExitSaves();
  then();
}

}  // namespace qzm
