#pragma once
// What the main window asks of the link and the storage. The composition root implements it
// over the real link and data module; window tests use a small recording fake.

#include "core/InverterList.h"
#include "core/SettingsForm.h"
#include "core/SharedState.h"
#include "core/charts/HistorySource.h"

namespace qzm {
class EnergySource;
}

#include <QString>

#include <functional>
#include <vector>

namespace qzm {

struct SettingsSaveResult {
  bool saved = false;
  QString error;           // why not
  bool reconnect = false;  // the link was dropped: connect again with the new settings
  bool confirm = false;    // tell the operator the settings are saved (not while reconnecting)
};

struct ListSaveResult {
  bool saved = false;
  QString error;                 // why not
  bool settingsMissing = false;  // saved, but not connected: the settings were never saved
};

class StationActions {
 public:
  virtual ~StationActions() = default;

  // Link.
  virtual bool isConnected() const = 0;
  virtual void connectAndTest() = 0;
  // The start-up is over: only the automatic connect at start-up may fail without a box, so
  // the operator's own attempts (also the first one of a first run) always show it.
  virtual void endStartUp() = 0;
  virtual void disconnect() = 0;
  // The operator's link controls: lamp double-click, the system menu's Connect and
  // Disconnect, the patrol button (each decides by the link's state, asking where it must).
  virtual void lampDoubleClick() = 0;
  virtual void menuConnect() = 0;
  virtual void menuDisconnect() = 0;
  virtual void patrolButton() = 0;
  // Operator commands into the manual queue; the link builds the command texts. (The
  // commands and services below do nothing where no link is attached.) Switching
  // and limiting are followed by a status read of the inverter.
  virtual void requestStatus(const QString&) {}
  virtual void switchInverter(const QString&, bool) {}
  virtual void limitPower(const QString&, int) {}

  // Identity and service operations of the control panel. Each refuses when not connected,
  // when its field is empty or while the link is busy, and says so itself; the result tells
  // whether the operation's field should get the focus (left empty, or written).
  virtual bool setModemId(const QString&) { return false; }
  virtual void getModemId() {}
  virtual void getInverterId() {}
  virtual bool setInverterId(const QString&) { return false; }
  virtual bool initializeInverter(const QString&) { return false; }
  virtual bool getChartData(const QString&) { return false; }
  // Sends a hand-made frame at once, bypassing the queues.
  virtual void sendRaw(const QString&) {}
  // Debug panel: the communication display, its pause, the command stack, the calibration dump.
  virtual void setShowCom(bool) {}
  virtual bool showCom() const { return false; }
  virtual void setShowText(bool) {}
  virtual void showCommandStack() {}
  virtual void calibrationDump() {}
  // Settings pages: the Wi-Fi module search and the modem-ID search.
  virtual void searchModule() {}
  virtual void searchModemId() {}

  // The inverter the patrol is polling: true with its slot while the patrol runs and the
  // highlight is on.
  virtual bool patrolHighlight(int* slot) const = 0;

  // The setup page's saves (each write is one transaction, nothing is taken over after a
  // rollback). The settings are stored and applied; when the link's settings changed while
  // connected, the link is dropped for the caller to connect again with them.
  virtual SettingsSaveResult saveSettings(const SettingsForm& form) = 0;
  // The inverter list replaces the stored one (a connected link is dropped first); inverters
  // kept keep their status, limit and energy of today. Then the station connects, unless the
  // settings were never saved.
  virtual ListSaveResult saveInverterListAndConnect(
      const QString& modemId, const std::vector<InverterListEntry>& entries) = 0;
  virtual bool saveMStatus() = 0;
  // A recording save is running and letting events through: closing the databases under it
  // would lose its rows.
  virtual bool saveRunning() const = 0;
  // "Initialise System": after the operator confirms, the link is dropped, the settings row,
  // the inverter list and every year file's history are emptied, and the window is asked to
  // close (the station must be started again).
  virtual void initializeSystem() = 0;
  // Start-up: the settings row and inverter list (with the energy totals) are read when the
  // window is first shown; false (with the reason in loadError) when the system database
  // could not be read.
  virtual bool loadSettings() = 0;
  virtual QString loadError() const = 0;
  // The confirmed exit: status list, databases, link. False, with nothing closed after the
  // status list, when the databases could not be closed.
  virtual bool exitSaves() = 0;
  // The energy list's reads from the year files (none: the list cannot be opened).
  virtual EnergySource* energySource() { return nullptr; }
  // The stored history the charts read; none while the storage is not built.
  virtual HistorySource* history() { return nullptr; }
};

}  // namespace qzm
