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
  int HostPort = 0;       // 0: not given; -1: given, but not a number
  int LocalHostPort = 0;  // the same
  int DayChartFrom = 6;
  int DayChartTo = 20;
  bool AutoPatrol = true;
  int Language = 1;
  QStringList InverterIDs;
};

// What the station would refuse or repair in this plant, by the station's own checks: the
// modem and inverter IDs (each listed once, at most 999), the settings as the settings page
// checks them, and everything the chosen transport needs for the automatic connection. Each
// problem names the option to put right; empty when the plant may be stored.
QString CheckPlant(const PlantConfig& plant);

// False with a reason in *error when the installation could not be written or an ID or the
// hours are invalid (then nothing is written). The tool checks with CheckPlant first; a test
// may store what the station then asks to be set up (a serial line without a port).
bool ConfigurePlant(const QString& homeDir, const PlantConfig& plant, QString* error = nullptr);

}  // namespace qzm
