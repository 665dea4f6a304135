#include "SettingsCheck.h"

#include "core/Txt.h"

#include <QFileInfo>

namespace qzm {

namespace {

constexpr int kWarning = Txt::Warning;
constexpr int kError = Txt::Error;

bool ValidPort(int port) {
  return port >= kMinPort && port <= kMaxPort;
}

bool ValidHour(int hour) {
  return hour >= 1 && hour <= 24;
}

}  // namespace

bool SerialPortExists(const QString& port) {
#ifdef Q_OS_WIN
  // Windows names its ports ("COM3") without a file to look at: the open says it.
  return !port.trimmed().isEmpty();
#else
  const QString name = port.trimmed();
  if (name.isEmpty()) return false;
  return QFileInfo::exists(name.startsWith(QLatin1Char('/')) ? name
                                                             : QStringLiteral("/dev/") + name);
#endif
}

SettingsProblem CheckSettings(const SettingsForm& f, const SettingsGaps& gaps) {
  using F = SettingsField;
  if (f.CompanyName.trimmed().isEmpty()) return {F::CompanyName, kWarning, Txt::EnterCompany};
  if (f.SysTitle.trimmed().isEmpty()) return {F::SysTitle, kWarning, Txt::EnterTitle};
  if (gaps.sellPrice) return {F::SellPowerPrice, kWarning, Txt::EnterSellPrice};
  // A price the settings row cannot hold would be stored as something else; a negative one
  // would show income as a loss.
  if (f.SellPowerPrice < 0 || f.SellPowerPrice > kMaxSellPrice)
    return {F::SellPowerPrice, kWarning, Txt::BadSellPrice};
  if (!ValidHour(f.DayChartFrom)) return {F::DayChartFrom, kWarning, Txt::ChooseStartHour};
  if (!ValidHour(f.DayChartTo)) return {F::DayChartTo, kWarning, Txt::ChooseEndHour};
  if (f.DayChartFrom >= f.DayChartTo) return {F::DayChartFrom, kWarning, Txt::StartAfterEnd};
  if (f.Protocol < ProtoSerial || f.Protocol > ProtoTcpServer)
    return {F::Protocol, kError, Txt::ChooseProtocol};

  // Listening, the station still needs the modem's address: only it may connect.
  const bool usesHost = f.Protocol != ProtoSerial;
  const bool usesHostPort = f.Protocol == ProtoUdp || f.Protocol == ProtoTcpClient;
  const bool usesLocal = f.Protocol == ProtoUdp || f.Protocol == ProtoTcpServer;
  if (f.Protocol == ProtoSerial && f.ModemPort.trimmed().isEmpty())
    return {F::ModemPort, kError, Txt::ChooseSerialPort};
  // A typed path or a port that went away would only fail at the next connect.
  if (f.Protocol == ProtoSerial && !SerialPortExists(f.ModemPort))
    return {F::ModemPort, kError, Txt::SerialPortMissing};
  if (usesHost) {
    if (f.HostIP.trimmed().isEmpty()) return {F::HostIP, kError, Txt::EnterHostIp};
    if (!IsValidHost(f.HostIP.trimmed())) return {F::HostIP, kError, Txt::BadHost};
    if (usesHostPort && gaps.hostPort) return {F::HostPort, kError, Txt::EnterHostPort};
  }
  if (usesLocal && gaps.localHostPort)
    return {F::LocalHostPort, kError,
            f.Protocol == ProtoUdp ? Txt::EnterUdpLocalPort : Txt::EnterLocalPort};
  if (usesHostPort && !ValidPort(f.HostPort)) return {F::HostPort, kWarning, Txt::BadHostPort};
  if (usesLocal && !ValidPort(f.LocalHostPort))
    return {F::LocalHostPort, kWarning, Txt::BadLocalPort};
  if (f.Protocol == ProtoUdp && gaps.samePorts && f.HostPort != f.LocalHostPort)
    return {F::LocalHostPort, kWarning, Txt::PortsNotSame};
  return {};
}

}  // namespace qzm
