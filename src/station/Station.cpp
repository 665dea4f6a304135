#include "Station.h"

#include "ModuleSearchWords.h"
#include "StoredModuleFields.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "storage/InstallationPaths.h"

#include <QTimer>

#include <utility>

namespace qzm {

// Only config is copied; state, clock and calibration are held by reference and must outlive the
// station. The services stay null until Build.
Station::Station(SharedState& state, const StationConfig& config, Clock& clock,
                 const Calibration& calibration)
    : state_(state), config_(config), clock_(clock), calibration_(calibration) {}

// Members are destroyed in reverse order of declaration, so link_ goes before the discovery,
// recorder and data module it was given.
Station::~Station() = default;

void Station::Build(const StationUi& ui, Dialogs& dialogs, ModuleFields* hostFields) {
  screen_.emplace(ui);
  dialogs_ = &dialogs;
  refusals_.emplace(state_, ui.control, dialogs);
  dm_ = std::make_unique<TDM>(state_, config_.installation, ui.log);
  recorder_ = std::make_unique<HistoryRecorder>(state_, clock_, ui.log, *dm_);
  watch_ = std::make_unique<RecordingWatch>(*recorder_, state_, ui.log, ui.connection);
  recorder_->onStateChanged = [this] { watch_->Check(); };
  watch_->changed = [this] { tell(&StationEvents::RecordingChanged); };
  if (!viewer()) watch_->Start();
  reads_ = std::make_unique<HistoryReads>(state_, *dm_);
  health_ = std::make_unique<PlantHealth>(state_, clock_, *dm_, config_.health);
  recorder_->onCycleSaved = [this](const QDateTime& stamp) { health_->CycleSaved(stamp); };
  health_->onChanged = [this] {
    screen_->plant.ShowHealth(health_->snapshot());
    tell(&StationEvents::HealthChanged);
  };
  settings_ = std::make_unique<SettingsRecord>(state_, clock_, ui.log, *dm_, *recorder_);
  if (!hostFields) {
    ownHostFields_ = std::make_unique<StoredModuleFields>(state_, ui.log, *this, *this);
    hostFields = ownHostFields_.get();
  }
  DiscoveryEndpoint endpoint = discoveryEndpoint_;
  endpoint.broadcast = config_.discoveryAddress;
  discovery_ = std::make_unique<ModuleDiscovery>(*hostFields, ui.log, clock_, state_, endpoint);
  // Also the search of a reconnect that looks for the module again.
  QObject::connect(discovery_.get(), &ModuleDiscovery::searchFailed, discovery_.get(), [this] {
    dialogs_->ShowBox(LangText(state_, Txt::Error), LangText(state_, Txt::DiscoveryPortBusy),
                      BoxIcon::Warning);
  });
  QObject::connect(discovery_.get(), &ModuleDiscovery::outcomeChanged, discovery_.get(),
                   [this](const ModuleSearchOutcome& outcome) {
                     if (searchTold_) searchTold_(ModuleSearchWords(state_, outcome));
                   });
  // Without a page there is no operator to check the fields and save: a search asked for
  // applies what the module said at once.
  if (ownHostFields_)
    QObject::connect(discovery_.get(), &ModuleDiscovery::settingRead, discovery_.get(), [this] {
      if (std::exchange(applyFoundModule_, false)) ownHostFields_->SaveSettings();
    });
  energy_ = std::make_unique<EnergyListReader>(state_, *dm_);
  plant_ = std::make_unique<PlantModel>(state_, clock_, ui, *recorder_);
  link_ = std::make_unique<DeviceLink>(state_, clock_, calibration_, ui, *plant_, discovery_.get());
  link_->SetUnlockByte(config_.unlockByte);
  QObject::connect(link_.get(), &DeviceLink::cycleEnded, link_.get(),
                   [this] { tell(&StationEvents::CycleRecorded); });
  QObject::connect(link_.get(), &DeviceLink::phaseChanged, link_.get(),
                   [this](LinkPhase from, LinkPhase to) { phaseChanged(from, to); });
  QObject::connect(link_.get(), &DeviceLink::connectFailed, link_.get(),
                   [this](ConnectFailure why, const QString& text) { connectFailed(why, text); });
  if (!viewer()) {
    // The day, month and year totals restart when the date moves on, linked or not.
    dayTimer_ = std::make_unique<QTimer>();
    dayTimer_->setInterval(1000);
    QObject::connect(dayTimer_.get(), &QTimer::timeout, link_.get(), [this] { checkDate(); });
    dayTimer_->start();
  }
  // Values of the configuration file the station cannot use are named once, at start-up.
  for (const QString& problem : config_.problems) ui.log.AddStatusLog(problem, LogColour::Red);
}

void Station::checkDate() {
  const RollOver r = plant_->CheckDate();
  if (r.day) screen_->charts.GetDayChart();
  if (r.month) screen_->charts.GetMonthChart();
  if (r.day) {
    health_->Reload();
    tell(&StationEvents::DayBegan);
  }
}

void Station::phaseChanged(LinkPhase from, LinkPhase to) {
  // The lamp and the tool bar's words follow the phase: online while the modem answers, lost
  // while it is asked again, retrying from a failed connect until it is made or given up.
  if (to == LinkPhase::Retrying || to == LinkPhase::Searching) retryShown_ = true;
  if (to == LinkPhase::Connected || to == LinkPhase::Idle) retryShown_ = false;
  ConnectionView& view = screen_->connection;
  view.SetModemLost(to == LinkPhase::Lost ? link_->Lifecycle().LostSince() : QDateTime());
  view.SetReconnecting(retryShown_);
  view.SetConnected(IsConnected(to));

  // Told once the link's step is over, so that the inverters' readings have followed it.
  if (IsConnected(to) != IsConnected(from))
    QMetaObject::invokeMethod(
        link_.get(), [this] { tell(&StationEvents::ModemChanged); }, Qt::QueuedConnection);
}

void Station::connectFailed(ConnectFailure why, const QString& text) {
  if (why == ConnectFailure::TestFailed)
    dialogs_->ShowBox(LangText(state_, Txt::Warning), text, BoxIcon::Error);
  else
    dialogs_->ShowBox(LangText(state_, Txt::Error), text, BoxIcon::Warning);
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
  link_->MenuDisconnect();
}

void Station::lampDoubleClick() {
  if (viewer()) return;
  if (link_->Phase() == LinkPhase::Idle || link_->Phase() == LinkPhase::Retrying) {
    link_->ConnectAndTest();
    return;
  }
  if (!dialogs_->AskYesNo(LangText(state_, Txt::Confirm) + QLatin1Char('?'),
                          LangText(state_, Txt::AskDisconnect)))
    return;
  if (link_->Phase() == LinkPhase::Idle)  // the link ended while the question was open
    screen_->log.AddStatusLog(LangText(state_, Txt::Disconnected), LogColour::Green);
  else
    link_->DisConnect();
}
void Station::menuConnect() {
  if (!viewer()) link_->MenuConnect();
}
void Station::menuDisconnect() {
  link_->MenuDisconnect();
}
void Station::patrolButton() {
  if (!link_->TogglePatrol())
    dialogs_->ShowBox(LangText(state_, Txt::SystemMessage), LangText(state_, Txt::NotOnline),
                      BoxIcon::Warning);
}
CommandOutcome Station::check(const CommandRequest& request) const {
  return CheckCommand(request, {viewer(), isConnected(), clock_.now().time().hour()}, state_);
}

CommandOutcome Station::requestStatus(const QString& inverterId) {
  const CommandOutcome outcome = check({CommandKind::Status, inverterId});
  if (outcome == CommandOutcome::Queued) link_->Service().RequestStatus(inverterId);
  return outcome;
}
CommandOutcome Station::switchInverter(const QString& inverterId, bool on) {
  const CommandOutcome outcome = check({CommandKind::Switch, inverterId});
  if (outcome == CommandOutcome::Queued) link_->Service().SwitchInverter(inverterId, on);
  return outcome;
}
CommandOutcome Station::limitPower(const QString& inverterId, int percent) {
  const CommandOutcome outcome = check({CommandKind::Limit, inverterId, percent});
  if (outcome == CommandOutcome::Queued) link_->Service().LimitPower(inverterId, percent);
  return outcome;
}

namespace {
// The link has checked; the station tells the operator why not (once) and gives the outcome,
// a field the link refused being an invalid value.
CommandOutcome OutcomeOf(Maintenance::Outcome o) {
  switch (o) {
    case Maintenance::Outcome::Queued:
      return CommandOutcome::Queued;
    case Maintenance::Outcome::NotConnected:
      return CommandOutcome::NotConnected;
    case Maintenance::Outcome::EmptyField:
    case Maintenance::Outcome::BadField:
      return CommandOutcome::Invalid;
    case Maintenance::Outcome::Busy:
      return CommandOutcome::Busy;
  }
  return CommandOutcome::Refused;
}
using Field = ServiceRefusals::Field;
}  // namespace

CommandOutcome Station::setModemId(const QString& field) {
  return OutcomeOf(refusals_->Operation(link_->Service().SetModemId(field), Field::ModemId));
}
CommandOutcome Station::getModemId() {
  return OutcomeOf(refusals_->Operation(link_->Service().GetModemId(), Field::None));
}
CommandOutcome Station::getInverterId() {
  return OutcomeOf(refusals_->Operation(link_->Service().GetInverterId(), Field::None));
}
CommandOutcome Station::setInverterId(const QString& field) {
  return OutcomeOf(refusals_->Operation(link_->Service().SetInverterId(field), Field::InverterId));
}
CommandOutcome Station::initializeInverter(const QString& field) {
  return OutcomeOf(
      refusals_->Operation(link_->Service().InitializeInverter(field), Field::InverterId));
}
CommandOutcome Station::getChartData(const QString& field) {
  return OutcomeOf(
      refusals_->Operation(link_->Service().GetChartData(field), Field::InverterId, true));
}
void Station::sendRaw(const QString& text) {
  refusals_->Direct(link_->Service().SendRaw(text), text);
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
void Station::searchModule(SearchTold told) {
  applyFoundModule_ = true;
  searchTold_ = std::move(told);
  discovery_->Search();
}
void Station::searchModemId() {
  refusals_->Direct(link_->Service().SearchModemId());
}

// On false, *slot is left untouched, so the caller may read it only after true.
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
  // What the load could not make or read is named once more in a box, as the load ends.
  for (const QString& warning : settings_->LoadWarnings)
    dialogs_->ShowBox(LangText(state_, Txt::SystemMessage), warning, BoxIcon::Warning);
  if (ok) {
    health_->Reload();
    tell(&StationEvents::PlantLoaded);
  }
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

// With no save running, then() is called directly, before this returns. Otherwise the check
// repeats every 20 ms: a save ending after 50 ms is noticed at about 60 ms. The timer is bound to
// link_, so destroying the link cancels the wait and then() is not called.
void Station::WhenNoSaveRuns(const std::function<void()>& then) {
  if (saveRunning()) {
    QTimer::singleShot(20, link_.get(), [this, then] { WhenNoSaveRuns(then); });
    return;
  }
  then();
}

}  // namespace qzm
