#pragma once
// What the installation's configuration file says, read once when the station starts and
// handed to what uses it: the installation's files and database access, the link's unlock byte
// and module-search address, the message broker, the web page, and the service mailbox of the
// window.

#include "core/Installation.h"
#include "core/health/HealthRules.h"
#include "link/FrameCodec.h"
#include "publish/MqttSettings.h"
#include "web/WebSettings.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace qzm {

struct StationConfig {
  Installation installation;
  int unlockByte = kDefaultUnlockByte;
  QHostAddress discoveryAddress{QHostAddress::Broadcast};
  MqttSettings mqtt;
  WebSettings web;
  HealthSettings health;  // the installer's thresholds for the plant's health
  QString serviceMail;    // "Email To us...": empty when none is configured
  // Lines and values the station cannot use, to be named once at start-up.
  QStringList problems;
};

// Reads the configuration file of the installation in homeDir (a missing file gives the
// defaults).
StationConfig ReadStationConfig(const QString& homeDir);

}  // namespace qzm
