#pragma once
// What the TCP-client reconnect procedure needs when it has given up: the Wi-Fi module search
// over the settings page's host fields, and the settings save. ModuleDiscovery implements it.

#include <QString>

namespace qzm {

class ModuleFinder {
 public:
  virtual ~ModuleFinder() = default;
  // Empties the host IP, host port and local port fields of the settings page.
  virtual void ClearHostFields() = 0;
  // Starts one search for the module; its answers fill the host fields.
  virtual void StartModuleSearch() = 0;
  // The host fields after a search; true when both the IP and the port are filled in.
  virtual bool FoundModule(QString* hostIp) = 0;
  // Saves the settings as the settings page's save button does.
  virtual void SaveSettings() = 0;
  // Puts the previous host IP and port back into the fields.
  virtual void RestoreHostFields(const QString& hostIp, int hostPort) = 0;
};

}  // namespace qzm
