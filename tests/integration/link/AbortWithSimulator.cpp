// A test program that dies with its simulator running: it starts zelsim, says its process
// id, and aborts, so no destructor ends the simulator.

#include "support/SimProcess.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qzm::SimProcess sim({"--modem-id", "12345678", "--inverters", "2001", "--transport", "udp",
                       "--listen-port", QString::number(qzm::SimProcess::FreeUdpPort()),
                       "--reply-port", QString::number(qzm::SimProcess::FreeUdpPort())});
  if (!sim.IsReady()) return 2;
  std::printf("%lld\n", static_cast<long long>(sim.Process().processId()));
  std::fflush(stdout);
  std::abort();
}
