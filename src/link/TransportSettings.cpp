#include "TransportSettings.h"

#include "core/SystemSettings.h"

namespace qzm {

TransportSettings TransportSettings::From(const SystemSettings& settings) {
  TransportSettings t;
  t.modemPort = settings.ModemPort;
  t.baudRate = settings.BaudRate;
  t.hostIp = settings.HostIP;
  t.hostPort = settings.HostPort;
  t.localPort = settings.LocalHostPort;
  return t;
}

}  // namespace qzm
