#pragma once
// What the main window asks of the link and the storage. The composition root implements it
// over the real link and data module; window tests use a small recording fake.

#include "core/SharedState.h"

#include <QString>

#include <functional>

namespace qzm {

// The settings page's fields as the settings row stores them: texts trimmed, the price and
// the two port numbers as typed.
struct SettingsFields {
  QString CompanyName;
  QString SysTitle;
  QString SellPriceText;
  bool bAutoPatrol = true;
  bool bMinimizeToTray = false;
  bool bCloseToTray = false;
  int iLanguage = 0;
  int DayChartFrom = 0;
  int DayChartTo = 0;
  int iProtocol = ProtoSerial;
  QString ModemPort;
  QString HostIP;
  QString HostPortText;
  QString LocalHostPortText;
};

class StationActions {
 public:
  virtual ~StationActions() = default;

  // Link.
  virtual bool isConnected() const = 0;
  virtual void connectAndTest() = 0;
  virtual void disconnect() = 0;
  // The operator's link controls: lamp double-click, the system menu's Connect and
  // Disconnect, the patrol button (each decides by the link's state, asking where it must).
  virtual void lampDoubleClick() = 0;
  virtual void menuConnect() = 0;
  virtual void menuDisconnect() = 0;
  virtual void patrolButton() = 0;
  // Put a command text at the end of the manual queue (the queue that goes first).
  virtual void enqueueManual(const QString& command) = 0;
  // The flag that ends the reconnect loop; a user disconnect sets it.
  virtual bool stopRequested() const = 0;
  virtual void setStopRequested(bool on) = 0;
  // The tile the patrol is polling: true with its grid cell while the patrol runs and the
  // highlight is on.
  virtual bool patrolHighlight(int* col, int* row) const = 0;

  // Storage. Each write is one transaction; false after a rollback.
  virtual bool saveSettings(const SettingsFields& fields) = 0;  // clears bFirstRun on success
  virtual bool saveInverterList() = 0;                          // clears bFirstRun on success
  virtual bool saveMStatus() = 0;
  // Start-up and exit: the settings row and inverter list (with the energy totals) are read
  // when the window is first shown; the databases are closed on a confirmed exit.
  virtual void loadSettings() = 0;
  virtual bool closeDatabases() = 0;
};

// Present output power of an inverter in watts x10000 (the calibrated power correction
// applied to the AC current times voltage).
using PowerOf = std::function<Fixed4(const InverterSlot&)>;

}  // namespace qzm
