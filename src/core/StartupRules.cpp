/*
 * Puts the stored operating window in order and tells what the settings still lack before the
 * station can connect. MissingConnectionSettings answers with a single text number,
 * MissingSettingNames with the separate names in the current language. Only RepairOperatingWindow
 * changes what it is given.
 */
#include "StartupRules.h"

#include "core/Texts.h"

namespace qzm {

void RepairOperatingWindow(SystemSettings& settings) {
  if (settings.DayChartFrom == 0) settings.DayChartFrom = 6;
  if (settings.DayChartTo == 0) settings.DayChartTo = 20;
  // Runs after the zeros are filled in: 22 to 0 has become 22 to 20 and now ends as 22 to 23. No
  // hour follows 24, so that start falls back to the default window.
  if (settings.DayChartFrom >= settings.DayChartTo) {
    if (settings.DayChartFrom == 24) {
      settings.DayChartFrom = 6;
      settings.DayChartTo = 20;
    } else {
      settings.DayChartTo = settings.DayChartFrom + 1;
    }
  }
}

int MissingConnectionSettings(const SystemSettings& settings) {
  if (settings.iProtocol == ProtoSerial)
    return !settings.ModemID.isEmpty() && !settings.ModemPort.isEmpty() ? 0 : Txt::NoModemOrPort;
  return !settings.ModemID.isEmpty() && !settings.HostIP.isEmpty() && settings.HostPort != 0 &&
                 settings.LocalHostPort != 0
             ? 0
             : Txt::NoModemOrHost;
}

QStringList MissingSettingNames(const SystemSettings& settings) {
  QStringList missing;
  const auto need = [&](bool present, int text) {
    if (!present) missing << LangText(settings, text);
  };
  need(!settings.ModemID.isEmpty(), Txt::SettingModemId);
  if (settings.iProtocol == ProtoSerial) {
    need(!settings.ModemPort.isEmpty(), Txt::SettingSerialPort);
    return missing;
  }
  if (settings.iProtocol != ProtoTcpServer) {
    need(!settings.HostIP.isEmpty(), Txt::SettingModemIp);
    need(settings.HostPort != 0, Txt::SettingModemPort);
  } else {
    need(!settings.HostIP.isEmpty(), Txt::SettingModemIp);
  }
  if (settings.iProtocol != ProtoTcpClient)
    need(settings.LocalHostPort != 0, Txt::SettingLocalPort);
  return missing;
}

bool PlantConfigured(const SharedState& state) {
  return !state.bFirstRun && state.MaxInverterNum > 0;
}

}  // namespace qzm
