#include "StoredModuleFields.h"

#include "core/SettingsForm.h"
#include "core/Texts.h"

namespace qzm {

namespace {

// A field that is not a port keeps the stored value.
int PortOr(const QString& field, int stored) {
  bool ok = false;
  const int value = field.trimmed().toInt(&ok);
  return ok && value > 0 && value <= 65535 ? value : stored;
}

}  // namespace

void StoredModuleFields::fill() const {
  if (filled_) return;
  filled_ = true;
  hostIp_ = state_.HostIP;
  hostPort_ = state_.HostPort ? QString::number(state_.HostPort) : QString();
  localPort_ = state_.LocalHostPort ? QString::number(state_.LocalHostPort) : QString();
  protocol_ = state_.iProtocol;
}

QString StoredModuleFields::HostIp() const {
  fill();
  return hostIp_;
}
QString StoredModuleFields::HostPort() const {
  fill();
  return hostPort_;
}
void StoredModuleFields::SetHostIp(const QString& ip) {
  fill();
  hostIp_ = ip;
}
void StoredModuleFields::SetHostPort(const QString& port) {
  fill();
  hostPort_ = port;
}
void StoredModuleFields::SetLocalHostPort(const QString& port) {
  fill();
  localPort_ = port;
}
void StoredModuleFields::SelectUdp() {
  fill();
  protocol_ = ProtoUdp;
}
void StoredModuleFields::SelectTcpClient() {
  fill();
  protocol_ = ProtoTcpClient;
}

void StoredModuleFields::SaveSettings() {
  fill();
  SettingsForm form = StoredSettings(state_);
  form.Protocol = protocol_;
  if (!hostIp_.trimmed().isEmpty()) form.HostIP = hostIp_.trimmed();
  form.HostPort = PortOr(hostPort_, form.HostPort);
  form.LocalHostPort = PortOr(localPort_, form.LocalHostPort);
  filled_ = false;  // the next search starts from what is stored then
  const SettingsSaveResult saved = setup_.saveSettings(form);
  if (!saved.saved) {
    log_.AddStatusLog(saved.error, LogColour::Red);
    return;
  }
  log_.AddStatusLog(LangText(state_, Txt::SettingsSaved), LogColour::Normal);
  // The inverter list is stored already: connecting again is all that is left to do.
  if (saved.reconnect) link_.connectAndTest();
}

}  // namespace qzm
