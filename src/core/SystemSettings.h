#pragma once
// The station's settings as stored in the SYSTEMINFO row (except the number of inverters,
// which the plant keeps): read at start-up, changed by the settings and inverter-list saves.

#include "Fixed4.h"

#include <QString>

#include <cstdint>

namespace qzm {

enum Protocol : std::int32_t {
  ProtoSerial = 0,
  ProtoUdp = 1,
  ProtoTcpClient = 2,
  ProtoTcpServer = 3
};

struct SystemSettings {
  std::int32_t iLanguage = 0;  // 0 system, 1 English, 2 simplified, 3 traditional Chinese
  QString CompanyName;
  QString SysTitle;
  bool bFirstRun = false;
  bool bMinimizeToTray = false;
  bool bCloseToTray = false;
  bool bAutoPatrol = true;
  std::int32_t iProtocol = ProtoSerial;
  QString ModemID;
  QString ModemPort;
  QString HostIP;
  std::int32_t HostPort = 0;
  std::int32_t LocalHostPort = 0;
  std::int32_t BaudRate = 9600;
  std::int32_t Parity = 0;
  std::int32_t ByteSize = 3;
  std::int32_t StopBits = 0;
  std::int32_t DayChartFrom = 0;  // operating window, hours 1..24
  std::int32_t DayChartTo = 0;
  // The plant is polled, recorded and commanded from the start of hour DayChartFrom to the
  // start of hour DayChartTo.
  bool InOperatingHours(int hour) const { return DayChartFrom <= hour && hour < DayChartTo; }
  Fixed4 SellPowerPrice = 0;  // money per kWh x10000
  QString SavedIDList;        // the inverter list as the setup page last saved it
};

}  // namespace qzm
