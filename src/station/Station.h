#pragma once
// The composition of everything below the window: calibration, data module, recording,
// settings record and device link, wired to one screen (the window or the headless output).
// It is what the window's actions reach, and what the headless station runs on its own.
// Front ends without a screen (the broker publisher) follow it through StationEvents.

#include "core/Calibration.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/StationUi.h"
#include "link/DeviceLink.h"
#include "link/ModuleDiscovery.h"
#include "station/CommandRules.h"
#include "station/Dialogs.h"
#include "station/PlantHealth.h"
#include "station/PlantModel.h"
#include "station/RecordingWatch.h"
#include "station/ServiceRefusals.h"
#include "station/StationActions.h"
#include "station/StationConfig.h"
#include "station/StationEvents.h"
#include "storage/DataModule.h"
#include "storage/EnergyListReader.h"
#include "storage/HistoryReads.h"
#include "storage/HistoryRecorder.h"
#include "storage/SettingsRecord.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qzm {

class Station : public LinkControl,
                public InverterCommands,
                public DebugTools,
                public SetupActions,
                public StoredReads,
                public SessionActions {
 public:
  Station(SharedState& state, const StationConfig& config, Clock& clock,
          const Calibration& calibration);
  ~Station() override;

  // Creates the data module, the recording, the settings record and the link, all talking
  // to this screen, and the station's boxes and questions go to `dialogs`. Called once, after
  // the screen exists and before anything runs; the window takes these services as its
  // actions before it is shown.
  // The Wi-Fi module search fills the settings page's host fields where there is a page, else
  // the stored settings directly.
  void Build(const StationUi& ui, Dialogs& dialogs, ModuleFields* hostFields = nullptr);
  // The module search's ports (before Build; tests use free loopback ports).
  void UseDiscoveryPorts(quint16 localPort, quint16 modulePort);

  // Attaches to the system database once, so the database engine is up (and has set its
  // process-wide handlers) before the station installs its own exit handling.
  void StartDatabaseEngine();

  // A front end that follows the station; it must outlive it or the run.
  void Listen(StationEvents& listener) { listeners_.push_back(&listener); }

  DeviceLink& link() { return *link_; }
  TDM& dataModule() { return *dm_; }
  HistoryRecorder& recorder() { return *recorder_; }
  // Each inverter's health against its peers, renewed after each cycle's save.
  PlantHealth& health() { return *health_; }
  // Whether the history keeps up with the polling.
  const RecordingStatus& recording() const { return watch_->Status(); }
  // How long the exit waits for the history before it leaves the rest to the journal.
  static constexpr int kExitWriteMs = 15000;

  // The roles the front ends use (station/StationActions.h).
  bool isConnected() const override;
  // The modem answers: connected, and not lost to silence or a closed connection.
  bool modemAnswering() const { return link_ && link_->Connected(); }
  void connectAndTest() override;
  void endStartUp() override;
  void disconnect() override;
  void lampDoubleClick() override;
  void menuConnect() override;
  void menuDisconnect() override;
  void patrolButton() override;
  CommandOutcome requestStatus(const QString& inverterId) override;
  CommandOutcome switchInverter(const QString& inverterId, bool on) override;
  CommandOutcome limitPower(const QString& inverterId, int percent) override;
  CommandOutcome setModemId(const QString& field) override;
  CommandOutcome getModemId() override;
  CommandOutcome getInverterId() override;
  CommandOutcome setInverterId(const QString& field) override;
  CommandOutcome initializeInverter(const QString& field) override;
  CommandOutcome getChartData(const QString& field) override;
  void sendRaw(const QString& text) override;
  void setShowCom(bool on) override;
  bool showCom() const override;
  void setShowText(bool on) override;
  void showCommandStack() override;
  void calibrationDump() override;
  void searchModule(SearchTold told) override;
  void searchModemId() override;
  bool patrolHighlight(int* slot) const override;
  SettingsSaveResult saveSettings(const SettingsForm& form) override;
  ListSaveResult saveInverterListAndConnect(const QString& modemId,
                                            const std::vector<InverterListEntry>& entries) override;
  bool saveMStatus() override;
  bool saveRunning() const override;
  void initializeSystem() override;
  bool loadSettings() override;
  QString loadError() const override;
  bool exitSaves() override;
  // The station is ending: the link sends nothing more (the exit saves keep what was answered).
  void stopSending();
  // The exit found the database not answering: its attachments were left as they are, and
  // the process should end without letting them go (that would wait for the database too).
  bool databaseStuck() const { return recorder_ && recorder_->DatabaseStuck(); }
  EnergySource* energySource() override { return energy_.get(); }
  HistorySource* history() override { return reads_.get(); }

  // Runs `then` once no save is running (saveRunning): closing the databases under it would
  // break it.
  void WhenNoSaveRuns(const std::function<void()>& then);

 private:
  // Tells every front end that follows the station.
  template <typename Event>
  void tell(Event event) {
    for (StationEvents* listener : listeners_) (listener->*event)();
  }
  bool viewer() const { return config_.installation.Viewer; }
  // The day totals restart at midnight, whatever the link does.
  void checkDate();
  void phaseChanged(LinkPhase from, LinkPhase to);
  void connectFailed(ConnectFailure why, const QString& text);
  // The command rule, here and now.
  CommandOutcome check(const CommandRequest& request) const;

  SharedState& state_;
  const StationConfig config_;
  Clock& clock_;
  const Calibration& calibration_;
  std::optional<StationUi> screen_;  // the screen given to Build
  Dialogs* dialogs_ = nullptr;       // and its boxes
  std::optional<ServiceRefusals> refusals_;
  std::unique_ptr<TDM> dm_;
  std::unique_ptr<HistoryRecorder> recorder_;
  std::unique_ptr<RecordingWatch> watch_;
  std::unique_ptr<HistoryReads> reads_;
  std::unique_ptr<PlantHealth> health_;
  std::unique_ptr<SettingsRecord> settings_;
  DiscoveryEndpoint discoveryEndpoint_;
  std::unique_ptr<ModuleFields> ownHostFields_;  // without a settings page
  bool applyFoundModule_ = false;                // a search asked for, without a page
  SearchTold searchTold_;                        // who hears how the module search goes
  std::unique_ptr<ModuleDiscovery> discovery_;
  std::unique_ptr<EnergyListReader> energy_;
  std::unique_ptr<PlantModel> plant_;
  std::unique_ptr<DeviceLink> link_;
  std::vector<StationEvents*> listeners_;
  std::unique_ptr<QTimer> dayTimer_;
  bool retryShown_ = false;  // the tool bar says the connect is being tried again
};

}  // namespace qzm
