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

  DeviceLink& link() { return *link_; }
  TDM& dataModule() { return *dm_; }
  HistoryRecorder& recorder() { return *recorder_; }
  SettingsRecord& settingsRecord() { return *settings_; }

  // StationActions.
  bool isConnected() const override;
  void connectAndTest() override;
  void endStartUp() override;
  void disconnect() override;
  void lampDoubleClick() override;
  void menuConnect() override;
  void menuDisconnect() override;
  void patrolButton() override;
  void enqueueManual(const QString& command) override;
  bool stopRequested() const override;
  void setStopRequested(bool on) override;
  bool patrolHighlight(int* col, int* row) const override;
  bool saveSettings(const SettingsForm& form) override;
  QString saveError() const override;
  bool saveInverterList() override;
  bool saveMStatus() override;
  bool loadSettings() override;
  QString loadError() const override;
  bool exitSaves() override;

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
