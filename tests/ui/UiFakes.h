#pragma once
// The link and storage side of the window, recorded instead of performed, and a screen that
// records its boxes and log lines instead of showing them.

#include "core/ui/SilentScreen.h"
#include "ui/main/CalibratedPower.h"
#include "ui/main/StationActions.h"

#include <QStringList>

#include <functional>

#include <vector>

namespace qzm::test {

struct FakeActions : StationActions {
  bool connected = false;
  bool stop = false;
  bool saveOk = true;
  bool closeOk = true;
  bool highlight = false;
  int highlightCol = 0, highlightRow = 0;
  SharedState* state = nullptr;  // saves clear bFirstRun as the storage does

  QStringList calls;
  QStringList manual;
  std::vector<SettingsFields> savedSettings;

  bool isConnected() const override { return connected; }
  void connectAndTest() override { calls << "connectAndTest"; }
  void disconnect() override {
    calls << "disconnect";
    connected = false;
    stop = true;
  }
  void lampDoubleClick() override { calls << "lampDoubleClick"; }
  void menuConnect() override { calls << "menuConnect"; }
  void menuDisconnect() override { calls << "menuDisconnect"; }
  void patrolButton() override { calls << "patrolButton"; }
  void enqueueManual(const QString& command) override { manual << command; }
  bool stopRequested() const override { return stop; }
  void setStopRequested(bool on) override { stop = on; }
  bool patrolHighlight(int* col, int* row) const override {
    *col = highlightCol;
    *row = highlightRow;
    return highlight;
  }
  bool saveSettings(const SettingsFields& f) override {
    calls << "saveSettings";
    if (saveOk) {
      savedSettings.push_back(f);
      if (state) state->bFirstRun = false;
    }
    return saveOk;
  }
  bool saveInverterList() override {
    calls << "saveInverterList";
    if (saveOk && state) state->bFirstRun = false;
    return saveOk;
  }
  bool saveMStatus() override {
    calls << "saveMStatus";
    return true;
  }
  std::function<void()> onLoad;
  void loadSettings() override {
    calls << "loadSettings";
    if (onLoad) onLoad();
  }
  bool closeDatabases() override {
    calls << "closeDatabases";
    return closeOk;
  }
};

struct Box {
  QString caption;
  QString text;
};

struct RecordingUi : SilentScreen {
  std::vector<Box> boxes;
  QStringList statusLog;
  void AddStatusLog(const QString& line, LogColour) override { statusLog << line; }
  void ShowBox(const QString& caption, const QString& text, BoxIcon) override {
    boxes.push_back({caption, text});
  }
  bool AskYesNo(const QString&, const QString&, bool) override { return false; }
};

// Power straight from AC current x voltage, so tests choose watts through the record.
inline PowerOf PlainPower() {
  return [](const InverterSlot& s) { return RawPower(s); };
}

// Puts an inverter with the given values into a slot.
void SetInverter(SharedState& state, int slot, const QString& id, int status, double acAmps = 0,
                 double acVolts = 0);

}  // namespace qzm::test
