#pragma once
// Fills an installation with a plant: the settings a finished first run would store, the
// modem and the inverter list. The demo and the end-to-end tests start from it; it goes
// through the same settings saves as the setup pages.

#include <QString>
#include <QStringList>

namespace qzm {

struct PlantConfig {
  QString ModemID;
  int Protocol = 1;  // 0 serial, 1 UDP, 2 TCP client, 3 TCP server
  QString ModemPort;
  QString HostIP;
  int HostPort = 0;
  int LocalHostPort = 0;
  int DayChartFrom = 6;
  int DayChartTo = 20;
  bool AutoPatrol = true;
  int Language = 1;
  QStringList InverterIDs;
};

// False with a reason in *error when the installation could not be written or a value is
// invalid (modem ID, inverter IDs, hours).
bool ConfigurePlant(const QString& homeDir, const PlantConfig& plant, QString* error = nullptr);

}  // namespace qzm
