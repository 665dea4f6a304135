#pragma once
// The host fields of the settings page as the Wi-Fi module search fills them: host IP, host
// port, local host port and the protocol selector. Nothing here is saved until SaveSettings.

#include <QString>

namespace qzm {

class ModuleFields {
 public:
  virtual ~ModuleFields() = default;

  virtual QString HostIp() const = 0;
  virtual QString HostPort() const = 0;
  virtual void SetHostIp(const QString& ip) = 0;
  virtual void SetHostPort(const QString& port) = 0;
  virtual void SetLocalHostPort(const QString& port) = 0;
  // The protocol selector shows "UDP"; the page's protocol change handling does not run.
  virtual void SelectUdp() = 0;
  // The protocol selector shows "TCP/IP Client" and the page handles it as the operator's
  // choice.
  virtual void SelectTcpClient() = 0;
  // Saves the settings as the settings page's save button does.
  virtual void SaveSettings() = 0;
};

}  // namespace qzm
