/*
 * Copies the settings a user can edit out of memory into one form value and back, and applies two
 * rules to such a form: whether a host text is well formed, and whether the form calls for a new
 * link. LinkSettingsChanged compares the form with the old settings, so it has to be asked before
 * ApplySettings overwrites them; afterwards it finds no difference.
 */
#include "SettingsForm.h"

#include <QRegularExpression>
#include <QStringList>

namespace qzm {

SettingsForm StoredSettings(const SystemSettings& s) {
  SettingsForm f;
  f.CompanyName = s.CompanyName.trimmed();
  f.SysTitle = s.SysTitle.trimmed();
  f.SellPowerPrice = s.SellPowerPrice;
  f.AutoPatrol = s.bAutoPatrol;
  f.MinimizeToTray = s.bMinimizeToTray;
  f.CloseToTray = s.bCloseToTray;
  f.Language = s.iLanguage;
  f.DayChartFrom = s.DayChartFrom;
  f.DayChartTo = s.DayChartTo;
  f.Protocol = s.iProtocol;
  f.ModemPort = s.ModemPort;
  f.HostIP = s.HostIP;
  f.HostPort = s.HostPort;
  f.LocalHostPort = s.LocalHostPort;
  return f;
}

// Checks nothing, so the form must be valid by now. Settings the form does not carry, such as
// ModemID and BaudRate, keep their values.
void ApplySettings(const SettingsForm& f, SystemSettings& s) {
  s.CompanyName = f.CompanyName.trimmed();
  s.SysTitle = f.SysTitle.trimmed();
  s.SellPowerPrice = f.SellPowerPrice;
  s.bAutoPatrol = f.AutoPatrol;
  s.bMinimizeToTray = f.MinimizeToTray;
  s.bCloseToTray = f.CloseToTray;
  s.iLanguage = f.Language;
  s.DayChartFrom = f.DayChartFrom;
  s.DayChartTo = f.DayChartTo;
  s.iProtocol = f.Protocol;
  s.ModemPort = f.ModemPort.trimmed();
  s.HostIP = f.HostIP.trimmed();
  s.HostPort = f.HostPort;
  s.LocalHostPort = f.LocalHostPort;
}

bool IsValidHost(const QString& text) {
  // Each label has 1 to 63 characters (1 + 61 + 1) and no hyphen at either end.
  static const QRegularExpression name(
      QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                     "(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
  static const QRegularExpression address(QStringLiteral("^[0-9.]+$"));
  if (!address.match(text).hasMatch()) return text.size() <= 253 && name.match(text).hasMatch();
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  for (const QString& part : parts) {
    bool ok = false;
    const int n = part.toInt(&ok);
    // "1..2.3" also splits into four parts, but the empty one is refused here.
    if (!ok || part.isEmpty() || part.size() > 3 || n > 255) return false;
  }
  return true;
}

bool LinkSettingsChanged(const SettingsForm& f, const SystemSettings& s) {
  if (f.Protocol != s.iProtocol) return true;
  const bool address = f.HostIP.trimmed() != s.HostIP.trimmed();
  const bool hostPort = f.HostPort != s.HostPort;
  const bool localPort = f.LocalHostPort != s.LocalHostPort;
  switch (f.Protocol) {
    case ProtoSerial:
      return f.ModemPort.trimmed() != s.ModemPort.trimmed();
    case ProtoUdp:
      return address || hostPort || localPort;
    case ProtoTcpClient:
      return address || hostPort;
    case ProtoTcpServer:
      return address || localPort;  // the address decides who may connect
    // An unknown protocol that equals the stored one gives no reason to remake the link.
    default:
      return false;
  }
}

}  // namespace qzm
