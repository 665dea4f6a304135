/*
 * Copies the five connection settings out of the shared record; connectTimeoutMs keeps its default
 * of 1500 ms.
 */
#include "TransportSettings.h"

#include "core/SharedState.h"

namespace qzm {

TransportSettings TransportSettings::From(const SharedState& shared) {
  TransportSettings t;
  t.modemPort = shared.ModemPort;
  t.baudRate = shared.BaudRate;
  t.hostIp = shared.HostIP;
  t.hostPort = shared.HostPort;
  t.localPort = shared.LocalHostPort;
  return t;
}

}  // namespace qzm
