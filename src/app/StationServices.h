#pragma once
// The composition of everything below the window: calibration, data module, recording,
// settings record and device link, wired to one screen (the window or the headless output).
// It is what the window's actions reach, and what the headless station runs on its own.

#include "core/Calibration.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/StationUi.h"
#include "link/DeviceLink.h"
#include "storage/DataModule.h"
#include "storage/HistoryRecorder.h"
#include "storage/SettingsRecord.h"
#include "ui/main/StationActions.h"

#include <functional>
#include <memory>

namespace qzm {

class StationServices : public StationActions {
 public:
  StationServices(SharedState& state, Clock& clock, const Calibration& calibration);
  ~StationServices() override;

  // Creates the data module, the recording, the settings record and the link, all talking
  // to this screen. Called once, after the screen exists and before anything runs; the
  // window takes these services as its actions before it is shown.
  void Build(const StationUi& ui);

  // Attaches to the system database once, so the database engine is up (and has set its
  // process-wide handlers) before the station installs its own exit handling.
  void StartDatabaseEngine();

  DeviceLink& link() { return *link_; }
  TDM& dataModule() { return *dm_; }
  HistoryRecorder& recorder() { return *recorder_; }
  SettingsRecord& settingsRecord() { return *settings_; }

  // StationActions.
  bool isConnected() const override;
  void connectAndTest() override;
  void disconnect() override;
  void lampDoubleClick() override;
  void menuConnect() override;
  void menuDisconnect() override;
  void patrolButton() override;
  void enqueueManual(const QString& command) override;
  bool stopRequested() const override;
  void setStopRequested(bool on) override;
  bool patrolHighlight(int* col, int* row) const override;
  bool saveSettings(const SettingsFields& fields) override;
  bool saveInverterList() override;
  bool saveMStatus() override;
  void loadSettings() override;
  bool closeDatabases() override;

  // The confirmed exit without questions: status list, databases, link.
  void ExitSaves();
  // ExitSaves once no save is running, then `then`. An exit request can arrive while a save
  // lets events through; closing the databases under it would lose its rows.
  void ExitWhenIdle(const std::function<void()>& then);

 private:
  SharedState& state_;
  Clock& clock_;
  const Calibration& calibration_;
  std::unique_ptr<TDM> dm_;
  std::unique_ptr<HistoryRecorder> recorder_;
  std::unique_ptr<SettingsRecord> settings_;
  std::unique_ptr<DeviceLink> link_;
};

}  // namespace qzm
