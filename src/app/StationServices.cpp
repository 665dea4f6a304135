/*
 * Creates the working objects of the station in Build and passes the screen's actions on to them.
 * Nearly every action goes straight through link_, settings_ or recorder_, so Build has to come
 * first. Connecting and saving are refused here for a viewer. Work that must not cut into a
 * running save goes through WhenNoSaveRuns, which looks again from a timer until the recorder and
 * the data module are idle. The shutdown order is kept in exitSaves.
 */
#include "StationServices.h"

#include "core/ConfigFile.h"
#include "core/TextTable.h"
#include "link/LinkSettings.h"
#include "storage/InstallationPaths.h"

#include <QTimer>

namespace qzm {

StationServices::StationServices(SharedState& state, Clock& clock, const Calibration& calibration)
    : state_(state), clock_(clock), calibration_(calibration) {}

StationServices::~StationServices() = default;

// The order follows the references handed on: the recorder needs the data module, the settings
// record needs both, and the link needs the recorder and the discovery.
void StationServices::Build(const StationUi& ui, ModuleFields* hostFields) {
  screen_.emplace(ui);
  dm_ = std::make_unique<TDM>(state_, ui.log);
  recorder_ = std::make_unique<HistoryRecorder>(state_, clock_, ui.log, *dm_);
  reads_ = std::make_unique<HistoryReads>(state_, *dm_);
  settings_ = std::make_unique<SettingsRecord>(state_, clock_, ui.log, *dm_, *recorder_);
  // Values of the configuration file the station cannot use are named once, at start-up.
  QStringList problems = ConfigFile(state_.CfgFileName).Problems();
  // Without host fields there is no discovery: the link is given a null pointer and searchModule
  // does nothing.
  if (hostFields) {
    DiscoveryEndpoint endpoint;
    endpoint.broadcast = ReadDiscoveryAddress(state_.CfgFileName, &problems);
    discovery_ = std::make_unique<ModuleDiscovery>(*hostFields, ui.log, clock_, state_, endpoint);
  }
  energy_ = std::make_unique<EnergyListReader>(state_, *dm_);
  link_ =
      std::make_unique<DeviceLink>(state_, clock_, calibration_, ui, *recorder_, discovery_.get());
  link_->SetUnlockByte(ReadUnlockByte(state_.CfgFileName, &problems));
  // Logged last, because the file check, the discovery address and the unlock byte all add to the
  // same list.
  for (const QString& problem : problems) ui.log.AddStatusLog(problem, LogColour::Red);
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
  // A viewer gets a log line naming the database server instead of a connection.
  if (state_.Viewer) {
    screen_->log.AddStatusLog(
        TextTable::fill(state_.LangText(1058), {{QStringLiteral("s%"), state_.DBServer}}));
    return;
  }
  link_->ConnectAndTest();
}
void StationServices::endStartUp() {
  link_->Context().st.firstOpenFailure = false;
}
void StationServices::disconnect() {
  // Not connected, there may still be attempts to connect running: they end.
  if (link_->Connected())
    link_->DisConnect();
  else
    link_->Lifecycle().StopRetrying();
}

void StationServices::lampDoubleClick() {
  if (!state_.Viewer) link_->LampDoubleClick();
}
void StationServices::menuConnect() {
  if (!state_.Viewer) link_->MenuConnect();
}
void StationServices::menuDisconnect() {
  link_->MenuDisconnect();
}
void StationServices::patrolButton() {
  link_->PatrolButton();
}
void StationServices::requestStatus(const QString& inverterId) {
  link_->Service().RequestStatus(inverterId);
}
void StationServices::switchInverter(const QString& inverterId, bool on) {
  link_->Service().SwitchInverter(inverterId, on);
}
void StationServices::limitPower(const QString& inverterId, int percent) {
  link_->Service().LimitPower(inverterId, percent);
}

namespace {
// True only when the field was empty or bad; a queued request gives false.
bool refused(Maintenance::Outcome o) {
  return o == Maintenance::Outcome::EmptyField || o == Maintenance::Outcome::BadField;
}
// Unlike refused, also true for a queued request: with the outcome Queued, setModemId returns true
// where getChartData returns false.
bool FocusField(Maintenance::Outcome o) {
  return o == Maintenance::Outcome::EmptyField || o == Maintenance::Outcome::BadField ||
         o == Maintenance::Outcome::Queued;
}
}  // namespace

bool StationServices::setModemId(const QString& field) {
  return FocusField(link_->Service().SetModemId(field));
}
void StationServices::getModemId() {
  link_->Service().GetModemId();
}
void StationServices::getInverterId() {
  link_->Service().GetInverterId();
}
bool StationServices::setInverterId(const QString& field) {
  return FocusField(link_->Service().SetInverterId(field));
}
bool StationServices::initializeInverter(const QString& field) {
  return refused(link_->Service().InitializeInverter(field));
}
bool StationServices::getChartData(const QString& field) {
  return refused(link_->Service().GetChartData(field));
}
void StationServices::sendRaw(const QString& text) {
  link_->Service().SendRaw(text);
}
void StationServices::setShowCom(bool on) {
  link_->SetShowCom(on);
}
bool StationServices::showCom() const {
  return link_->Context().st.showCom;
}
void StationServices::setShowText(bool on) {
  link_->SetShowText(on);
}
void StationServices::showCommandStack() {
  link_->Service().ShowCommandStack();
}
void StationServices::calibrationDump() {
  link_->Service().CalibrationDump();
}
void StationServices::searchModule() {
  if (discovery_) discovery_->Search();
}
void StationServices::searchModemId() {
  link_->Service().SearchModemId();
}

bool StationServices::stopRequested() const {
  return link_->Context().st.stopRequested;
}
void StationServices::setStopRequested(bool on) {
  link_->Context().st.stopRequested = on;
}

bool StationServices::patrolHighlight(int* col, int* row) const {
  // On false, col and row are left untouched, so the caller has to check the result before using
  // them.
  if (!link_->PatrolRunning() || !link_->HighlightOn()) return false;
  *col = link_->HighlightCol();
  *row = link_->HighlightRow();
  return true;
}

// A viewer writes nothing: its saves are refused here (and by the server's grants).
bool StationServices::saveSettings(const SettingsForm& form) {
  return !state_.Viewer && settings_->SaveSettings(form);
}
QString StationServices::saveError() const {
  // Loading and saving share this one text, so read it before the next settings call. A save
  // refused for a viewer does not reach settings_ and leaves the text as it was.
  return settings_->LastError;
}

bool StationServices::saveInverterList() {
  return !state_.Viewer && settings_->SaveInverterList();
}
bool StationServices::saveMStatus() {
  return !state_.Viewer && recorder_->SaveMStatus();
}
// Can return before the work has begun: while a save runs, the reset is put off to a later timer
// call.
void StationServices::initializeSystem() {
  if (state_.Viewer) return;
  // The history must not be emptied under a save that is letting events through.
  WhenNoSaveRuns([this] { settings_->InitializeSystem(*screen_); });
}

bool StationServices::loadSettings() {
  return settings_->LoadSettings();
}
QString StationServices::loadError() const {
  return settings_->LastError;
}

void StationServices::stopSending() {
  link_->StopSending();
}

// Does not wait for a running save itself, so callers go through WhenNoSaveRuns first. The status
// list is saved while the databases are still open, and a failure to write the status list or the
// language does not stop the exit.
bool StationServices::exitSaves() {
  stopSending();
  state_.bClosing = true;
  saveMStatus();
  QString error;
  if (!state_.Viewer && !WriteLanguage(state_, &error))
    screen_->log.AddStatusLog(QStringLiteral("qzmsys.cfg: ") + error, LogColour::Red);
  recorder_->WaitForStatistics();  // its own connection must not outlive the files' close
  // When closing fails, the exit stops here with false and the link is not disconnected.
  if (!dm_->CloseDatabases()) return false;
  // A station that never got connected has no interval to finish: its disconnect saves
  // would only add rows of zeros to the history.
  if (isConnected()) disconnect();
  return true;
}

bool StationServices::saveRunning() const {
  // The null checks make this false before Build has created the objects.
  return (recorder_ && recorder_->Saving()) || (dm_ && dm_->Preparing());
}

// With no save running, then is called directly, before this returns. Otherwise the check repeats
// every 20 ms: a save that ends after 50 ms is noticed at about 60 ms. Each round asks again,
// since another save may have started meanwhile.
void StationServices::WhenNoSaveRuns(const std::function<void()>& then) {
  if (saveRunning()) {
    // The link is the timer's context object, so a wait still pending when the link is destroyed
    // is dropped instead of running on a dead object.
    QTimer::singleShot(20, link_.get(), [this, then] { WhenNoSaveRuns(then); });
    return;
  }
  then();
}

}  // namespace qzm
