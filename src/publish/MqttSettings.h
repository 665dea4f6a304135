#pragma once
// The message-broker settings of qzmsys.cfg, section [Mqtt]. An empty Host turns publishing off.

#include <QString>
#include <QStringList>

namespace qzm {

class ConfigFile;

struct MqttSettings {
  QString host;  // empty: no publishing
  int port = 1883;
  QString user;
  QString password;  // never logged
  bool tls = false;
  QString caFile;
  QString topicPrefix = QStringLiteral("qzm");
  bool discovery = true;
  QString discoveryPrefix = QStringLiteral("homeassistant");
  bool commands = false;

  bool Enabled() const { return !host.isEmpty(); }
};

// Reads [Mqtt]; a value the station cannot use is named in `problems` (the password's value
// never) and its default is used.
MqttSettings ReadMqttSettings(const ConfigFile& file, QStringList* problems);

}  // namespace qzm
