/*
 * Builds the station's start-up settings by opening one configuration file and passing it to a
 * reader per subject, with most of them sharing a single list of problems.
 */
#include "StationConfig.h"

#include "core/ConfigFile.h"
#include "core/health/PlantHealthSnapshot.h"
#include "link/LinkSettings.h"
#include "storage/InstallationPaths.h"

namespace qzm {

StationConfig ReadStationConfig(const QString& homeDir) {
  const ConfigFile file(ConfigFileOf(homeDir));
  StationConfig config;
  // Assigned before the readers below get a pointer to this list; assigned after them, it would
  // overwrite whatever they reported.
  config.problems = file.Problems();
  config.installation = ReadInstallation(homeDir, file);
  config.unlockByte = ReadUnlockByte(file, &config.problems);
  config.discoveryAddress = ReadDiscoveryAddress(file, &config.problems);
  config.mqtt = ReadMqttSettings(file, &config.problems);
  config.web = ReadWebSettings(file, &config.problems);
  config.health = ReadHealthSettings(file, &config.problems);
  config.serviceMail =
      file.Value(QStringLiteral("System/ServiceEmail")).value_or(QString()).trimmed();
  return config;
}

}  // namespace qzm
