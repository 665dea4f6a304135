// The settings check: each problem of a form with the field and the box that name it, in the
// order the settings page shows its fields; the fields of other transports are not looked at.
#include "core/Txt.h"
#include "station/SettingsCheck.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace qzm {
namespace {

// A form that may be stored: a TCP client of 127.0.0.1:9982, 8 to 20 o'clock.
SettingsForm Valid() {
  // The starting point of each case below. Every field a transport may need, apart from the serial
  // port, already holds an acceptable value, so a case changes only what it is about and a
  // reported problem can be put down to that change.
  SettingsForm f;
  f.CompanyName = QStringLiteral("Sun Farm");
  f.SysTitle = QStringLiteral("Roof");
  // Must lie from 0 to kMaxSellPrice; the cases below try both ends and one step beyond each.
  f.SellPowerPrice = 5000;
  // Hour 0 counts as not filled in for either end, and the start may not equal the end: 8 to 8 is
  // reported on DayChartFrom, not on DayChartTo.
  f.DayChartFrom = 8;
  f.DayChartTo = 20;
  // With this transport HostIP and HostPort are checked while ModemPort and LocalHostPort are not,
  // so a case about those two has to change Protocol as well.
  f.Protocol = ProtoTcpClient;
  f.HostIP = QStringLiteral("127.0.0.1");
  f.HostPort = 9982;
  // Not looked at for a TCP client, but kept in range so that a case switching to UDP or TCP
  // server starts without a problem here.
  f.LocalHostPort = 9982;
  return f;
}

using F = SettingsField;

TEST(SettingsCheck, EachProblemIsNamedWithItsFieldAndBox) {
  struct Case {
    const char* name;
    // Gets the gaps too, because an empty number box is told by a flag and not by the number: "no
    // host port" leaves 9982 in the form and still expects text 427.
    std::function<void(SettingsForm&, SettingsGaps&)> edit;
    F field;
    // The ids of the box's caption and message. A missing value and a bad one differ in both: a
    // host port left out gives 415 and 427, a host port of 1024 gives 5 and 422.
    int caption, text;  // 0: valid
  } cases[] = {
      {"valid", [](SettingsForm&, SettingsGaps&) {}, F::None, 0, 0},
      {"blank company", [](SettingsForm& f, SettingsGaps&) { f.CompanyName = "  "; },
       F::CompanyName, 5, 240},
      {"no title", [](SettingsForm& f, SettingsGaps&) { f.SysTitle.clear(); }, F::SysTitle, 5, 248},
      {"no price", [](SettingsForm&, SettingsGaps& g) { g.sellPrice = true; }, F::SellPowerPrice, 5,
       335},
      {"negative price", [](SettingsForm& f, SettingsGaps&) { f.SellPowerPrice = -1; },
       F::SellPowerPrice, 5, 337},
      {"price the row cannot hold",
       [](SettingsForm& f, SettingsGaps&) { f.SellPowerPrice = kMaxSellPrice + 1; },
       F::SellPowerPrice, 5, 337},
      {"the largest price",
       [](SettingsForm& f, SettingsGaps&) { f.SellPowerPrice = kMaxSellPrice; }, F::None, 0, 0},
      {"free of charge", [](SettingsForm& f, SettingsGaps&) { f.SellPowerPrice = 0; }, F::None, 0,
       0},
      {"no start hour", [](SettingsForm& f, SettingsGaps&) { f.DayChartFrom = 0; }, F::DayChartFrom,
       5, 372},
      {"no end hour", [](SettingsForm& f, SettingsGaps&) { f.DayChartTo = 0; }, F::DayChartTo, 5,
       373},
      {"end hour 25", [](SettingsForm& f, SettingsGaps&) { f.DayChartTo = 25; }, F::DayChartTo, 5,
       373},
      {"08 to 08", [](SettingsForm& f, SettingsGaps&) { f.DayChartTo = 8; }, F::DayChartFrom, 5,
       374},
      {"01 to 24",
       [](SettingsForm& f, SettingsGaps&) {
         f.DayChartFrom = 1;
         // The widest range that passes: 24 is a valid end hour, while 25 is refused above.
         f.DayChartTo = 24;
       },
       F::None, 0, 0},
      {"no transport", [](SettingsForm& f, SettingsGaps&) { f.Protocol = -1; }, F::Protocol, 415,
       424},
      {"serial without port",
       [](SettingsForm& f, SettingsGaps&) {
         f.Protocol = ProtoSerial;
         // A space instead of an empty text: a blank name counts as missing (425), not as a device
         // that can't be found.
         f.ModemPort = " ";
       },
       F::ModemPort, 415, 425},
      // A path or a name under /dev, as the serial transport opens it.
      {"serial port of a device here",
       [](SettingsForm& f, SettingsGaps&) {
         f.Protocol = ProtoSerial;
         // The spaces around the path must be dropped before the device is looked up, or this
         // existing device would be reported as missing.
         f.ModemPort = " /dev/null ";
       },
       F::None, 0, 0},
      {"serial port named under /dev",
       [](SettingsForm& f, SettingsGaps&) {
         f.Protocol = ProtoSerial;
         f.ModemPort = "null";
       },
       F::None, 0, 0},
      {"serial port of no device",
       [](SettingsForm& f, SettingsGaps&) {
         f.Protocol = ProtoSerial;
         f.ModemPort = "/dev/serial/by-id/usb-gone-if00";
       },
       F::ModemPort, 415, Txt::SerialPortMissing},
      {"serial name of no device",
       [](SettingsForm& f, SettingsGaps&) {
         f.Protocol = ProtoSerial;
         f.ModemPort = "ttyNOPE9";
       },
       F::ModemPort, 415, Txt::SerialPortMissing},
      // "Same port both ways": the two UDP ports must be one; other transports do not care.
      {"udp same ports apart",
       [](SettingsForm& f, SettingsGaps& g) {
         // Both ports are in range by themselves, so their difference is the one thing left to
         // report.
         f.Protocol = ProtoUdp;
         f.HostPort = 59719;
         f.LocalHostPort = 33666;
         g.samePorts = true;
       },
       F::LocalHostPort, 5, Txt::PortsNotSame},
      {"udp same ports one",
       [](SettingsForm& f, SettingsGaps& g) {
         f.Protocol = ProtoUdp;
         f.HostPort = f.LocalHostPort = 59719;
         g.samePorts = true;
       },
       F::None, 0, 0},
      {"udp ports apart without the box",
       [](SettingsForm& f, SettingsGaps&) {
         // The same two ports as in the first case of this group; only the unset samePorts flag
         // makes them pass.
         f.Protocol = ProtoUdp;
         f.HostPort = 59719;
         f.LocalHostPort = 33666;
       },
       F::None, 0, 0},
      {"tcp client ignores the box",
       [](SettingsForm& f, SettingsGaps& g) {
         // Now differs from the host port 9982, which would be a problem under UDP with the box
         // ticked.
         f.LocalHostPort = 33666;
         g.samePorts = true;
       },
       F::None, 0, 0},
      // The ports and the address of the network transports are not the serial line's.
      {"serial ignores the network fields",
       [](SettingsForm& f, SettingsGaps& g) {
         f.Protocol = ProtoSerial;
         // An existing device, so the serial part is in order and any problem reported would have
         // to come from the network fields spoiled below.
         f.ModemPort = "/dev/null";
         f.HostIP.clear();
         f.HostPort = f.LocalHostPort = 0;
         g.hostPort = g.localHostPort = true;
       },
       F::None, 0, 0},
      {"no host", [](SettingsForm& f, SettingsGaps&) { f.HostIP.clear(); }, F::HostIP, 415, 426},
      {"host that only looks like an address",
       [](SettingsForm& f, SettingsGaps&) { f.HostIP = "192.168.1.300"; }, F::HostIP, 415, 416},
      {"host name", [](SettingsForm& f, SettingsGaps&) { f.HostIP = "modem.local"; }, F::None, 0,
       0},
      {"no host port", [](SettingsForm&, SettingsGaps& g) { g.hostPort = true; }, F::HostPort, 415,
       427},
      {"host port 1024", [](SettingsForm& f, SettingsGaps&) { f.HostPort = 1024; }, F::HostPort, 5,
       422},
      {"host port no number", [](SettingsForm& f, SettingsGaps&) { f.HostPort = -1; }, F::HostPort,
       5, 422},
      {"host port 1025", [](SettingsForm& f, SettingsGaps&) { f.HostPort = 1025; }, F::None, 0, 0},
      {"host port 65535", [](SettingsForm& f, SettingsGaps&) { f.HostPort = 65535; }, F::None, 0,
       0},
      {"tcp client ignores the local port",
       [](SettingsForm& f, SettingsGaps& g) {
         f.LocalHostPort = 0;
         g.localHostPort = true;
       },
       F::None, 0, 0},
      {"udp without local port",
       [](SettingsForm& f, SettingsGaps& g) {
         f.Protocol = ProtoUdp;
         // LocalHostPort still holds 9982; the flag alone makes the port missing.
         g.localHostPort = true;
       },
       F::LocalHostPort, 415, 428},
      {"udp local port 65536",
       [](SettingsForm& f, SettingsGaps&) {
         f.Protocol = ProtoUdp;
         // One above the largest 16-bit port number; 65535 is accepted for the host port above.
         f.LocalHostPort = 65536;
       },
       F::LocalHostPort, 5, 423},
      // Listening, the station takes connections from the modem's address on its own port.
      {"tcp server without local port",
       [](SettingsForm& f, SettingsGaps& g) {
         f.Protocol = ProtoTcpServer;
         g.localHostPort = true;
       },
       F::LocalHostPort, 415, 421},
      {"tcp server without host",
       [](SettingsForm& f, SettingsGaps&) {
         f.Protocol = ProtoTcpServer;
         f.HostIP.clear();
       },
       F::HostIP, 415, 426},
      {"tcp server ignores the host port",
       [](SettingsForm& f, SettingsGaps& g) {
         f.Protocol = ProtoTcpServer;
         f.HostPort = 0;
         g.hostPort = true;
       },
       F::None, 0, 0},
      // The first problem in the page's order: the missing ports before the invalid ones.
      {"company before the port",
       [](SettingsForm& f, SettingsGaps&) {
         f.CompanyName.clear();
         // Would give text 422 on its own, as 1024 does; the company name comes earlier and hides
         // it.
         f.HostPort = 1;
       },
       F::CompanyName, 5, 240},
      {"missing local port before the invalid host port",
       [](SettingsForm& f, SettingsGaps& g) {
         f.Protocol = ProtoUdp;
         // Invalid by itself, yet 428 is expected: both ports are checked for being missing before
         // either is checked for its range. Checking one port completely and then the other would
         // give 422 here.
         f.HostPort = 1;
         g.localHostPort = true;
       },
       F::LocalHostPort, 415, 428},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Form and gaps are made anew for each case, so no edit carries over into the next and the
    // cases can stand in any order.
    SettingsForm form = Valid();
    SettingsGaps gaps;
    c.edit(form, gaps);
    const SettingsProblem p = CheckSettings(form, gaps);
    // Ties valid() to the field: it must hold exactly when no field is named.
    EXPECT_EQ(p.valid(), c.field == F::None);
    EXPECT_EQ(p.field, c.field);
    EXPECT_EQ(p.caption, c.caption);
    EXPECT_EQ(p.text, c.text);
  }
}

}  // namespace
}  // namespace qzm
