/*
 * Passes the host field calls straight to the settings page's own widgets, so the page holds the
 * values and nothing is stored here.
 */
#include "SettingsHostFields.h"

#include "SettingsPage.h"

#include <QComboBox>
#include <QLineEdit>

namespace qzm {

QString SettingsHostFields::HostIp() const {
  return page_.edtHostIP->text();
}
QString SettingsHostFields::HostPort() const {
  return page_.edtHostPort->text();
}
void SettingsHostFields::SetHostIp(const QString& ip) {
  page_.edtHostIP->setText(ip);
}
void SettingsHostFields::SetHostPort(const QString& port) {
  page_.edtHostPort->setText(port);
}
void SettingsHostFields::SetLocalHostPort(const QString& port) {
  page_.edtLocalHostPort->setText(port);
}

// Sets the group visibility itself, with both host groups shown, whereas SelectTcpClient leaves
// that to ShowProtocolGroups.
void SettingsHostFields::SelectUdp() {
  // The selector only; the groups are shown so the operator sees the filled ports.
  page_.cmbProtocol->setCurrentIndex(ProtoUdp);
  page_.pnlComPort->hide();
  page_.pnlModemHost->show();
  page_.pnlLocalHost->show();
}

void SettingsHostFields::SelectTcpClient() {
  page_.cmbProtocol->setCurrentIndex(ProtoTcpClient);
  page_.ShowProtocolGroups(ProtoTcpClient);
}

// Runs the page's own save handler, so the fields must be filled before this call.
void SettingsHostFields::SaveSettings() {
  page_.btnSaveTitleClick();
}

}  // namespace qzm
