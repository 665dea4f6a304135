/*
 * Runs a table of edits against LinkSettingsChanged, each starting from freshly stored settings,
 * to fix which fields count as a link change under serial, UDP, TCP client and TCP server.
 */
#include "core/SettingsForm.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qzm;

// A save remakes the link only for a change the chosen protocol uses.
TEST(SettingsForm, LinkChangesCountOnlyForTheChosenProtocol) {
  const struct {
    const char* name;
    int protocol;
    std::function<void(SettingsForm&)> edit;
    bool changed;
  } cases[] = {
      {"serial, same", ProtoSerial, [](SettingsForm&) {}, false},
      {"serial, other port", ProtoSerial, [](SettingsForm& f) { f.ModemPort = "ttyS1"; }, true},
      {"serial, host fields", ProtoSerial,
       [](SettingsForm& f) {
         f.HostIP = "10.0.0.9";
         f.HostPort = 1;
         f.LocalHostPort = 2;
       },
       false},
      {"udp, a serial port picked", ProtoUdp, [](SettingsForm& f) { f.ModemPort = "ttyS0"; },
       false},
      {"udp, address", ProtoUdp, [](SettingsForm& f) { f.HostIP = "10.0.0.9"; }, true},
      {"udp, local port", ProtoUdp, [](SettingsForm& f) { f.LocalHostPort = 5000; }, true},
      {"tcp client, local port", ProtoTcpClient, [](SettingsForm& f) { f.LocalHostPort = 5000; },
       false},
      {"tcp client, host port", ProtoTcpClient, [](SettingsForm& f) { f.HostPort = 5000; }, true},
      // Listening, the address decides which peer is taken for the modem.
      {"tcp server, address", ProtoTcpServer, [](SettingsForm& f) { f.HostIP = "10.0.0.9"; }, true},
      {"tcp server, local port", ProtoTcpServer, [](SettingsForm& f) { f.LocalHostPort = 5000; },
       true},
      {"other protocol", ProtoUdp, [](SettingsForm& f) { f.Protocol = ProtoTcpClient; }, true},
      {"blanks around the address", ProtoUdp, [](SettingsForm& f) { f.HostIP = " 127.0.0.1 "; },
       false},
  };
  for (const auto& c : cases) {
    SystemSettings s;
    s.iProtocol = c.protocol;
    // Only the serial case stores a port name, so ttyS0 picked under UDP really differs from the
    // stored empty one and must still not count.
    s.ModemPort = c.protocol == ProtoSerial ? "ttyUSB0" : "";
    s.HostIP = "127.0.0.1";
    s.HostPort = 9982;
    s.LocalHostPort = 9983;
    // The form is filled from s and s is left alone afterwards, so the edit is the only possible
    // source of a difference.
    SettingsForm f = StoredSettings(s);
    c.edit(f);
    EXPECT_EQ(LinkSettingsChanged(f, s), c.changed) << c.name;
  }
}
