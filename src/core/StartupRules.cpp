#include "StartupRules.h"

#include "core/Texts.h"

namespace qzm {

void RepairOperatingWindow(SharedState& state) {
  if (state.DayChartFrom == 0) state.DayChartFrom = 6;
  if (state.DayChartTo == 0) state.DayChartTo = 20;
  if (state.DayChartFrom >= state.DayChartTo) {
    if (state.DayChartFrom == 24) {
      state.DayChartFrom = 6;
      state.DayChartTo = 20;
    } else {
      state.DayChartTo = state.DayChartFrom + 1;
    }
  }
}

int MissingConnectionSettings(const SharedState& state) {
  if (state.iProtocol == ProtoSerial)
    return !state.ModemID.isEmpty() && !state.ModemPort.isEmpty() ? 0 : Txt::NoModemOrPort;
  return !state.ModemID.isEmpty() && !state.HostIP.isEmpty() && state.HostPort != 0 &&
                 state.LocalHostPort != 0
             ? 0
             : Txt::NoModemOrHost;
}

QStringList MissingSettingNames(const SharedState& state) {
  QStringList missing;
  const auto need = [&](bool present, int text) {
    if (!present) missing << LangText(state, text);
  };
  need(!state.ModemID.isEmpty(), Txt::SettingModemId);
  if (state.iProtocol == ProtoSerial) {
    need(!state.ModemPort.isEmpty(), Txt::SettingSerialPort);
    return missing;
  }
  if (state.iProtocol != ProtoTcpServer) {
    need(!state.HostIP.isEmpty(), Txt::SettingModemIp);
    need(state.HostPort != 0, Txt::SettingModemPort);
  } else {
    need(!state.HostIP.isEmpty(), Txt::SettingModemIp);
  }
  if (state.iProtocol != ProtoTcpClient) need(state.LocalHostPort != 0, Txt::SettingLocalPort);
  return missing;
}

bool PlantConfigured(const SharedState& state) {
  return !state.bFirstRun && state.MaxInverterNum > 0;
}

}  // namespace qzm
