#pragma once
// The simulator's command line, parsed into plain values.

#include "Device.h"

#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace zelsim {

enum class TransportKind { Serial, Udp, TcpServer, TcpClient };

struct SimOptions {
  QString home;  // installation folder with the calibration files; empty: linear tables
  TransportKind transport = TransportKind::Serial;
  quint16 listenPort = 0;
  quint16 replyPort = 0;  // udp: 0 answers the sender
  quint16 connectPort = 0;
  QString frameLog;
  QString valuesLog;
  std::optional<QTime> sunTime;  // unset: the wall clock
  double mainsVolts = 230.0;
  int splitFirst = 0;  // answers written in two chunks; -1 every answer
  int splitAt = 0;     // only this answer (1-based) written in two chunks; 0 none
  int splitGapMs = 150;
  int baud = 0;  // > 0: answers paced as on a serial line of this speed
  int delayMs = 0;
  int dropAfter = 0;      // 0: never drop
  quint16 wifiPort = 0;   // 0: no Wi-Fi module answers
  QString wifiDiscovery;  // empty: the module's address, its MAC and its type
  QString wifiNetp;       // empty: the setting that matches the transport
  QString wifiError;      // set: the answer to AT+NETP instead of the setting
  DeviceConfig device;
};

// Parses the arguments (without the program name). On failure returns nothing and says why.
std::optional<SimOptions> ParseSimOptions(const QStringList& args, QString* error);

}  // namespace zelsim
