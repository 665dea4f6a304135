#include "Station.h"

#include "StoredModuleFields.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "storage/InstallationPaths.h"

#include <QTimer>

#include <utility>

namespace qzm {

Station::Station(SharedState& state, const StationConfig& config, Clock& clock,
                 const Calibration& calibration)
    : state_(state), config_(config), clock_(clock), calibration_(calibration) {}

Station::~Station() = default;

void Station::Build(const StationUi& ui, ModuleFields* hostFields) {
  screen_.emplace(ui);
  dm_ = std::make_unique<TDM>(state_, config_.installation, ui.log);
  recorder_ = std::make_unique<HistoryRecorder>(state_, clock_, ui.log, *dm_);
  watch_ = std::make_unique<RecordingWatch>(*recorder_, state_, ui.log, ui.connection);
  recorder_->onStateChanged = [this] { watch_->Check(); };
  watch_->changed = [this] { tell(&StationEvents::RecordingChanged); };
  if (!viewer()) watch_->Start();
  reads_ = std::make_unique<HistoryReads>(state_, *dm_);
  settings_ = std::make_unique<SettingsRecord>(state_, clock_, ui.log, *dm_, *recorder_);
  if (!hostFields) {
    ownHostFields_ = std::make_unique<StoredModuleFields>(state_, ui.log, *this, *this);
    hostFields = ownHostFields_.get();
  }
  DiscoveryEndpoint endpoint = discoveryEndpoint_;
  endpoint.broadcast = config_.discoveryAddress;
  discovery_ = std::make_unique<ModuleDiscovery>(*hostFields, ui.log, clock_, state_, endpoint);
  // Without a page there is no operator to check the fields and save: a search asked for
  // applies what the module said at once.
  if (ownHostFields_)
    QObject::connect(discovery_.get(), &ModuleDiscovery::settingRead, discovery_.get(), [this] {
      if (std::exchange(applyFoundModule_, false)) ownHostFields_->SaveSettings();
    });
  energy_ = std::make_unique<EnergyListReader>(state_, *dm_);
  link_ =
      std::make_unique<DeviceLink>(state_, clock_, calibration_, ui, *recorder_, discovery_.get());
  link_->SetUnlockByte(config_.unlockByte);
  QObject::connect(link_.get(), &DeviceLink::cycleEnded, link_.get(),
                   [this] { tell(&StationEvents::CycleRecorded); });
  // Values of the configuration file the station cannot use are named once, at start-up.
  for (const QString& problem : config_.problems) ui.log.AddStatusLog(problem, LogColour::Red);
}

void Station::UseDiscoveryPorts(quint16 localPort, quint16 modulePort) {
  discoveryEndpoint_.localPort = localPort;
  discoveryEndpoint_.modulePort = modulePort;
}

void Station::StartDatabaseEngine() {
  dm_->StartEngine();
}

bool Station::isConnected() const {
  return link_->Connected();
}
void Station::connectAndTest() {
  if (viewer()) {
    screen_->log.AddStatusLog(
        TextTable::fill(LangText(state_, Txt::ViewerReading),
                        {{QStringLiteral("s%"), config_.installation.DBServer}}));
    return;
  }
  link_->ConnectAndTest();
}
void Station::endStartUp() {
  link_->EndStartUp();
}
void Station::disconnect() {
  // Not connected, there may still be attempts to connect running: they end.
  if (link_->Connected())
    link_->DisConnect();
  else
    link_->Lifecycle().StopRetrying();
}

void Station::lampDoubleClick() {
  if (!viewer()) link_->LampDoubleClick();
}
void Station::menuConnect() {
  if (!viewer()) link_->MenuConnect();
}
void Station::menuDisconnect() {
  link_->MenuDisconnect();
}
void Station::patrolButton() {
  link_->PatrolButton();
}
void Station::requestStatus(const QString& inverterId) {
  link_->Service().RequestStatus(inverterId);
}
void Station::switchInverter(const QString& inverterId, bool on) {
  link_->Service().SwitchInverter(inverterId, on);
}
void Station::limitPower(const QString& inverterId, int percent) {
  link_->Service().LimitPower(inverterId, percent);
}

namespace {
bool refused(Maintenance::Outcome o) {
  return o == Maintenance::Outcome::EmptyField || o == Maintenance::Outcome::BadField;
}
bool FocusField(Maintenance::Outcome o) {
  return o == Maintenance::Outcome::EmptyField || o == Maintenance::Outcome::BadField ||
         o == Maintenance::Outcome::Queued;
}
}  // namespace

bool Station::setModemId(const QString& field) {
  return FocusField(link_->Service().SetModemId(field));
}
void Station::getModemId() {
  link_->Service().GetModemId();
}
void Station::getInverterId() {
  link_->Service().GetInverterId();
}
bool Station::setInverterId(const QString& field) {
  return FocusField(link_->Service().SetInverterId(field));
}
bool Station::initializeInverter(const QString& field) {
  return refused(link_->Service().InitializeInverter(field));
}
bool Station::getChartData(const QString& field) {
  return refused(link_->Service().GetChartData(field));
}
void Station::sendRaw(const QString& text) {
  link_->Service().SendRaw(text);
}
void Station::setShowCom(bool on) {
  link_->SetShowCom(on);
}
bool Station::showCom() const {
  return link_->ShowCom();
}
void Station::setShowText(bool on) {
  link_->SetShowText(on);
}
void Station::showCommandStack() {
  link_->Service().ShowCommandStack();
}
void Station::calibrationDump() {
  link_->Service().CalibrationDump();
}
void Station::searchModule() {
  applyFoundModule_ = true;
  discovery_->Search();
}
void Station::searchModemId() {
  link_->Service().SearchModemId();
}

bool Station::patrolHighlight(int* slot) const {
  if (!link_->PatrolRunning() || !link_->HighlightOn()) return false;
  *slot = link_->HighlightSlot();
  return true;
}

// A viewer writes nothing: its saves are refused here (and by the server's grants).
bool Station::saveMStatus() {
  return !viewer() && recorder_->SaveMStatus();
}
bool Station::loadSettings() {
  const bool ok = settings_->LoadSettings();
  if (ok) tell(&StationEvents::PlantLoaded);
  return ok;
}
QString Station::loadError() const {
  return settings_->LastError;
}

void Station::stopSending() {
  link_->StopSending();
}

bool Station::exitSaves() {
  stopSending();
  tell(&StationEvents::Ending);
  state_.bClosing = true;
  saveMStatus();
  QString error;
  if (!viewer() && !WriteLanguage(config_.installation.CfgFileName, state_.iLanguage, &error))
    screen_->log.AddStatusLog(QStringLiteral("qzmsys.cfg: ") + error, LogColour::Red);
  // A station that never got connected has no interval to finish: its disconnect saves
  // would only add rows of zeros to the history.
  if (isConnected()) disconnect();
  // What the database cannot take in time waits in the journal for the next start.
  if (const int left = recorder_->Finish(kExitWriteMs); left > 0)
    screen_->log.AddStatusLog(TextTable::fill(LangText(state_, Txt::JournalLeft),
                                              {{QStringLiteral("c%"), QString::number(left)}}),
                              LogColour::Red);
  if (recorder_->DatabaseStuck()) return true;  // the journal keeps what matters
  // The embedded engine can spin for ever in the process's last detach of a year file when
  // nothing else was attached since the start (seen with a stop soon after the start): the
  // exit attaches to the system database first, as its status-list save always did.
  if (!viewer() && dm_->ConnectSys(true)) dm_->ConnectSys(false);
  return dm_->CloseDatabases();
}

bool Station::saveRunning() const {
  return dm_ && dm_->Preparing();
}

void Station::WhenNoSaveRuns(const std::function<void()>& then) {
  if (saveRunning()) {
    QTimer::singleShot(20, link_.get(), [this, then] { WhenNoSaveRuns(then); });
    return;
  }
  then();
}

}  // namespace qzm
