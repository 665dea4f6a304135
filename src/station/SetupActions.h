#pragma once
// The setup page's work: the settings and inverter-list saves, initialising the system, and
// the searches for the Wi-Fi module and the modem ID.

#include "core/InverterList.h"
#include "core/SettingsForm.h"
#include "station/SettingsCheck.h"

#include <QString>

#include <functional>
#include <vector>

namespace qzm {

struct SettingsSaveResult {
  bool saved = false;
  QString error;            // why not
  bool reconnect = false;   // the link was dropped: connect again with the new settings
  bool confirm = false;     // tell the operator the settings are saved (not while reconnecting)
  SettingsProblem problem;  // a form the settings check refused (error holds its message)
};

struct ListSaveResult {
  bool saved = false;
  QString error;                 // why not
  bool settingsMissing = false;  // saved, but not connected: the settings were never saved
};

class SetupActions {
 public:
  virtual ~SetupActions() = default;

  // Each write is one transaction, nothing is taken over after a rollback. A form the settings
  // check (station/SettingsCheck.h) refuses is not written. The settings are stored and
  // applied; when the link's settings changed while connected, the link is dropped for the
  // caller to connect again with them.
  virtual SettingsSaveResult saveSettings(const SettingsForm& form) = 0;
  // The inverter list replaces the stored one (a connected link is dropped first); inverters
  // kept keep their status, limit and energy of today. Then the station connects, unless the
  // settings were never saved.
  virtual ListSaveResult saveInverterListAndConnect(
      const QString& modemId, const std::vector<InverterListEntry>& entries) = 0;
  // "Initialise System": after the operator confirms, the link is dropped, the settings row,
  // the inverter list and every year file's history are emptied, and the window is asked to
  // close (the station must be started again).
  virtual void initializeSystem() = 0;
  // The Wi-Fi module search; `told` hears how it goes, in the installer's words (searching,
  // the module found, which of several is taken, none in time, could not start), for this
  // search and the later ones (the reconnect's own search included).
  using SearchTold = std::function<void(const QString& words)>;
  virtual void searchModule(SearchTold told) = 0;
  // The modem-ID search.
  virtual void searchModemId() = 0;
};

}  // namespace qzm
