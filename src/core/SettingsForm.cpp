#include "SettingsForm.h"

namespace qzm {

SettingsForm StoredSettings(const SharedState& s) {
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

void ApplySettings(const SettingsForm& f, SharedState& s) {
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

bool LinkSettingsChanged(const SettingsForm& f, const SharedState& s) {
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
    default:
      return false;
  }
}

}  // namespace qzm
