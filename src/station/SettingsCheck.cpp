#include "SettingsCheck.h"

namespace qzm {

namespace {

constexpr int kWarning = 5;
constexpr int kError = 415;

bool ValidPort(int port) {
  return port >= kMinPort && port <= kMaxPort;
}

bool ValidHour(int hour) {
  return hour >= 1 && hour <= 24;
}

}  // namespace

SettingsProblem CheckSettings(const SettingsForm& f, const SettingsGaps& gaps) {
  using F = SettingsField;
  if (f.CompanyName.trimmed().isEmpty()) return {F::CompanyName, kWarning, 240};
  if (f.SysTitle.trimmed().isEmpty()) return {F::SysTitle, kWarning, 248};
  if (gaps.sellPrice) return {F::SellPowerPrice, kWarning, 335};
  // A price the settings row cannot hold would be stored as something else; a negative one
  // would show income as a loss.
  if (f.SellPowerPrice < 0 || f.SellPowerPrice > kMaxSellPrice)
    return {F::SellPowerPrice, kWarning, 337};
  if (!ValidHour(f.DayChartFrom)) return {F::DayChartFrom, kWarning, 372};
  if (!ValidHour(f.DayChartTo)) return {F::DayChartTo, kWarning, 373};
  if (f.DayChartFrom >= f.DayChartTo) return {F::DayChartFrom, kWarning, 374};
  if (f.Protocol < ProtoSerial || f.Protocol > ProtoTcpServer) return {F::Protocol, kError, 424};

  // Listening, the station still needs the modem's address: only it may connect.
  const bool usesHost = f.Protocol != ProtoSerial;
  const bool usesHostPort = f.Protocol == ProtoUdp || f.Protocol == ProtoTcpClient;
  const bool usesLocal = f.Protocol == ProtoUdp || f.Protocol == ProtoTcpServer;
  if (f.Protocol == ProtoSerial && f.ModemPort.trimmed().isEmpty())
    return {F::ModemPort, kError, 425};
  if (usesHost) {
    if (f.HostIP.trimmed().isEmpty()) return {F::HostIP, kError, 426};
    if (!IsValidHost(f.HostIP.trimmed())) return {F::HostIP, kError, 416};
    if (usesHostPort && gaps.hostPort) return {F::HostPort, kError, 427};
  }
  if (usesLocal && gaps.localHostPort)
    return {F::LocalHostPort, kError, f.Protocol == ProtoUdp ? 428 : 421};
  if (usesHostPort && !ValidPort(f.HostPort)) return {F::HostPort, kWarning, 422};
  if (usesLocal && !ValidPort(f.LocalHostPort)) return {F::LocalHostPort, kWarning, 423};
  return {};
}

}  // namespace qzm
