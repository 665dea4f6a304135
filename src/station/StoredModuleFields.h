#pragma once
// The host fields of a station without a settings page: what the Wi-Fi module search reads
// goes into a copy of the stored settings, and its save is the settings save with the same
// reconnect decision as the page's.

#include "LinkControl.h"
#include "SetupActions.h"
#include "core/SharedState.h"
#include "core/ui/MessageUi.h"
#include "core/ui/ModuleFields.h"

namespace qzm {

class StoredModuleFields : public ModuleFields {
 public:
  StoredModuleFields(SharedState& state, MessageUi& log, SetupActions& setup, LinkControl& link)
      : state_(state), log_(log), setup_(setup), link_(link) {}

  QString HostIp() const override;
  QString HostPort() const override;
  void SetHostIp(const QString& ip) override;
  void SetHostPort(const QString& port) override;
  void SetLocalHostPort(const QString& port) override;
  void SelectUdp() override;
  void SelectTcpClient() override;
  void SaveSettings() override;

 private:
  // The fields start as the stored settings, read when first needed (after the start-up).
  void fill() const;

  SharedState& state_;
  MessageUi& log_;
  SetupActions& setup_;
  LinkControl& link_;
  mutable bool filled_ = false;
  mutable QString hostIp_, hostPort_, localPort_;
  mutable int protocol_ = ProtoSerial;
};

}  // namespace qzm
