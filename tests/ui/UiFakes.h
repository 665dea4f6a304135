#pragma once
// The station's roles as the window uses them, recorded instead of performed, and a screen
// that records its boxes and log lines instead of showing them.

#include "core/CalibratedPower.h"
#include "core/Recording.h"
#include "core/ui/SilentScreen.h"
#include "station/Dialogs.h"
#include "station/StationActions.h"
#include "support/QtPrinters.h"

#include <QStringList>

#include <functional>

#include <vector>

namespace qzm::test {

// What the fakes were asked, in order. Fakes combined into one (FakeActions) share one log,
// so a test sees the order of calls across roles.
struct FakeLog {
  FakeLog() = default;
  FakeLog(const FakeLog&) = delete;  // a fake is the one a widget was given
  FakeLog& operator=(const FakeLog&) = delete;

  QStringList calls;     // the link, the setup and the session
  QStringList services;  // the operator's service and debug operations, with their field
};

// Each fake plays one role of the station: it records the call and answers with the result a
// test chose, with no rules of its own. The station's own tests check the rules.
struct FakeLinkControl : LinkControl, virtual FakeLog {
  bool connected = false;
  bool stop = false;
  bool startUpOver = false;
  bool highlight = false;
  int highlightSlot = 0;

  bool isConnected() const override { return connected; }
  void connectAndTest() override { calls << "connectAndTest"; }
  void endStartUp() override { startUpOver = true; }
  void disconnect() override {
    calls << "disconnect";
    connected = false;
    stop = true;
  }
  void lampDoubleClick() override { calls << "lampDoubleClick"; }
  void menuConnect() override { calls << "menuConnect"; }
  void menuDisconnect() override { calls << "menuDisconnect"; }
  void patrolButton() override { calls << "patrolButton"; }
  bool patrolHighlight(int* slot) const override {
    *slot = highlightSlot;
    return highlight;
  }
};

struct FakeInverterCommands : InverterCommands, virtual FakeLog {
  // Operator commands as "status|on|off|power <ID> [percent]", every one asked for, answered
  // with `outcome`; the station's tests check which it queues, the link's the command texts.
  QStringList asked;
  CommandOutcome outcome = CommandOutcome::Queued;
  CommandOutcome requestStatus(const QString& id) override { return ask("status " + id); }
  CommandOutcome switchInverter(const QString& id, bool on) override {
    return ask((on ? "on " : "off ") + id);
  }
  CommandOutcome limitPower(const QString& id, int percent) override {
    return ask(QStringLiteral("power %1 %2").arg(id).arg(percent));
  }
  CommandOutcome ask(const QString& call) {
    asked << call;
    return outcome;
  }
  // Identity and service operations: the call and its field, answered with serviceOutcome.
  CommandOutcome serviceOutcome = CommandOutcome::Queued;
  // The identity writes go to a real link where a test gives one.
  std::function<CommandOutcome(const QString&)> onSetModemId, onSetInverterId;
  CommandOutcome setModemId(const QString& f) override {
    const CommandOutcome o = service("setModemId " + f);
    return onSetModemId ? onSetModemId(f) : o;
  }
  CommandOutcome getModemId() override { return service("getModemId"); }
  CommandOutcome getInverterId() override { return service("getInverterId"); }
  CommandOutcome setInverterId(const QString& f) override {
    const CommandOutcome o = service("setInverterId " + f);
    return onSetInverterId ? onSetInverterId(f) : o;
  }
  CommandOutcome initializeInverter(const QString& f) override {
    return service("initializeInverter " + f);
  }
  CommandOutcome getChartData(const QString& f) override { return service("getChartData " + f); }
  void sendRaw(const QString& text) override { service("sendRaw " + text); }
  CommandOutcome service(const QString& call) {
    services << call;
    return serviceOutcome;
  }
};

struct FakeDebugTools : DebugTools, virtual FakeLog {
  bool showComOn = false;
  bool showTextOn = true;
  void setShowCom(bool on) override { showComOn = on; }
  bool showCom() const override { return showComOn; }
  void setShowText(bool on) override { showTextOn = on; }
  void showCommandStack() override { services << "showCommandStack"; }
  void calibrationDump() override { services << "calibrationDump"; }
};

// Saves answer with `settingsResult` / `listResult` (a page checks its form before it saves).
struct FakeSetupActions : SetupActions, virtual FakeLog {
  SettingsSaveResult settingsResult{true, {}, false, true, {}};
  std::vector<SettingsForm> savedSettings;
  std::function<void(const SettingsForm&)> onSaveSettings;
  SettingsSaveResult saveSettings(const SettingsForm& f) override {
    calls << "saveSettings";
    savedSettings.push_back(f);
    if (onSaveSettings) onSaveSettings(f);
    return settingsResult;
  }
  ListSaveResult listResult{true, {}, false};
  QString savedModemId;
  std::vector<InverterListEntry> savedList;
  ListSaveResult saveInverterListAndConnect(
      const QString& modemId, const std::vector<InverterListEntry>& entries) override {
    calls << "saveInverterListAndConnect";
    savedModemId = modemId;
    savedList = entries;
    return listResult;
  }
  void initializeSystem() override { calls << "initializeSystem"; }
  // Runs a real search where a test gives one; it hears how it goes through `told`.
  std::function<void(const SearchTold& told)> onSearchModule;
  void searchModule(SearchTold told) override {
    services << "searchModule";
    if (onSearchModule) onSearchModule(told);
  }
  void searchModemId() override { services << "searchModemId"; }
};

// The reads a test gives (none: the charts and the energy list have nothing to read).
struct FakeStoredReads : StoredReads {
  EnergySource* energy = nullptr;
  HistorySource* source = nullptr;
  HistorySource* history() override { return source; }
  EnergySource* energySource() override { return energy; }
};

struct FakeSessionActions : SessionActions, virtual FakeLog {
  bool closeOk = true;
  bool saving = false;
  bool loadOk = true;
  std::function<void()> onLoad;
  // The link is dropped after the databases closed (where the session is one of a station).
  std::function<void()> onExitClosed;

  bool loadSettings() override {
    calls << "loadSettings";
    if (onLoad) onLoad();
    return loadOk;
  }
  QString loadError() const override { return QStringLiteral("cannot read the system database"); }
  bool saveMStatus() override {
    calls << "saveMStatus";
    return true;
  }
  bool saveRunning() const override { return saving; }
  // The exit: status list, databases, and the link when they closed.
  bool exitSaves() override {
    calls << "saveMStatus"
          << "closeDatabases";
    if (!closeOk) return false;
    if (onExitClosed) onExitClosed();
    return true;
  }
};

// Every role at once, for the whole window: one log, and the exit drops a connected link.
struct FakeActions : FakeLinkControl,
                     FakeInverterCommands,
                     FakeDebugTools,
                     FakeSetupActions,
                     FakeStoredReads,
                     FakeSessionActions {
  FakeActions() {
    onExitClosed = [this] {
      if (connected) disconnect();
    };
  }
};

// A link's recording that stores nothing: window tests that drive a real link.
struct NoRecording : Recording {
  bool SaveMStatus() override { return true; }
  void SaveCycle(const QDateTime&) override {}
};

struct Box {
  QString caption;
  QString text;
};

struct RecordingUi : SilentScreen, Dialogs {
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
