/*
 * Checks two rules on stored settings: the repair of the chart's hours and the test for complete
 * connection settings. Each case sets the fields of a fresh SharedState directly; the first rule
 * changes the state and the second only returns a number.
 */
#include "core/StartupRules.h"

#include <gtest/gtest.h>

using namespace qzm;

// A good start is kept and an end not after it becomes start + 1: 8..8 gives 8..9 and 23..5 gives
// 23..24. A start of 0 or 24 becomes 6, so 0..5 ends as 6..7.
TEST(StartupRules, OperatingWindowRepair) {
  const struct {
    int from, to, wantFrom, wantTo;
  } cases[] = {
      {0, 0, 6, 20}, {24, 10, 6, 20}, {8, 8, 8, 9}, {23, 5, 23, 24}, {7, 19, 7, 19}, {0, 5, 6, 7},
  };
  for (const auto& c : cases) {
    SharedState s;
    s.DayChartFrom = c.from;
    s.DayChartTo = c.to;
    RepairOperatingWindow(s);
    EXPECT_EQ(s.DayChartFrom, c.wantFrom) << c.from << ".." << c.to;
    EXPECT_EQ(s.DayChartTo, c.wantTo) << c.from << ".." << c.to;
  }
}

// 0 means complete; gaps give 419 for serial and 420 for network links. TCP client needs a local
// port here too, and TCP server a host address.
TEST(StartupRules, AutomaticConnectionNeedsCompleteSettings) {
  const struct {
    int protocol;
    const char *modem, *port, *host;
    int hostPort, localPort, want;
  } cases[] = {
      {ProtoSerial, "12345678", "ttyS0", "", 0, 0, 0},
      {ProtoSerial, "12345678", "", "", 0, 0, 419},
      {ProtoSerial, "", "ttyS0", "", 0, 0, 419},
      {ProtoUdp, "12345678", "", "127.0.0.1", 9982, 9983, 0},
      {ProtoUdp, "12345678", "", "127.0.0.1", 0, 9983, 420},
      {ProtoTcpClient, "12345678", "", "127.0.0.1", 9982, 0, 420},
      {ProtoTcpServer, "12345678", "", "", 9982, 9982, 420},
  };
  for (const auto& c : cases) {
    SharedState s;
    s.iProtocol = c.protocol;
    s.ModemID = c.modem;
    s.ModemPort = c.port;
    s.HostIP = c.host;
    s.HostPort = c.hostPort;
    s.LocalHostPort = c.localPort;
    EXPECT_EQ(MissingConnectionSettings(s), c.want) << c.protocol << " " << c.port << c.host;
  }
}
