#pragma once
// What a transport needs to open: its own copy of the connection settings, taken from the
// settings record when the link opens, so a transport never reads the shared state.

#include <QString>

namespace qzm {

struct SystemSettings;

struct TransportSettings {
  QString modemPort;    // serial port name
  int baudRate = 9600;  // 0 or less: 9600
  QString hostIp;       // UDP destination, TCP-client peer, the only peer a TCP server takes
  int hostPort = 0;     // UDP destination port, TCP-client peer port
  int localPort = 0;    // UDP and TCP-server listening port
  int connectTimeoutMs = 1500;  // TCP client

  static TransportSettings From(const SystemSettings& settings);
};

}  // namespace qzm
