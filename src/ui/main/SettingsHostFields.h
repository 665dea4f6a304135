#pragma once
// The settings page's host fields as the Wi-Fi module search fills them.

#include "core/ui/ModuleFields.h"

namespace qzm {

class SettingsPage;

class SettingsHostFields : public ModuleFields {
 public:
  explicit SettingsHostFields(SettingsPage& page) : page_(page) {}

  QString HostIp() const override;
  QString HostPort() const override;
  void SetHostIp(const QString& ip) override;
  void SetHostPort(const QString& port) override;
  void SetLocalHostPort(const QString& port) override;
  void SelectUdp() override;
  void SelectTcpClient() override;
  void SaveSettings() override;

 private:
  SettingsPage& page_;
};

}  // namespace qzm
