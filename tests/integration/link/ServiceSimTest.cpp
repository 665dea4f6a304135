// The maintenance commands and the Wi-Fi module search against the device simulator on
// loopback: the exact frames the modem receives, the module's answers filling the host fields,
// and a dropped TCP-client link that ends in a search and a reconnect to the reported address.

#include "SimLinkTest.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/Texts.h"
#include "link/DeviceLink.h"
#include "link/FrameCodec.h"
#include "link/ModuleDiscovery.h"
#include "station/PlantModel.h"
#include "support/SimProcess.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qzm;
using namespace qzm::test;

namespace {

// The settings page's host fields; a save stores them as the settings page would.
struct FakeFields : ModuleFields {
  explicit FakeFields(SharedState& s) : shared(s) {}
  SharedState& shared;
  QString ip, port, localPort;
  int protocol = ProtoSerial;
  int tcpHandling = 0;  // times the page's protocol handling ran for TCP/IP Client

  QString HostIp() const override { return ip; }
  QString HostPort() const override { return port; }
  void SetHostIp(const QString& v) override { ip = v; }
  void SetHostPort(const QString& v) override { port = v; }
  void SetLocalHostPort(const QString& v) override { localPort = v; }
  void SelectUdp() override { protocol = ProtoUdp; }
  void SelectTcpClient() override {
    protocol = ProtoTcpClient;
    ++tcpHandling;
  }
  void SaveSettings() override {
    shared.HostIP = ip;
    shared.HostPort = port.toInt();
    shared.iProtocol = protocol;
  }
};

// The search on loopback: broadcasts go to 127.0.0.1, both ports are free ones.
DiscoveryEndpoint LoopbackEndpoint() {
  DiscoveryEndpoint e;
  e.broadcast = QHostAddress::LocalHost;
  e.localPort = SimProcess::FreeUdpPort();
  e.modulePort = SimProcess::FreeUdpPort();
  return e;
}

QStringList SimArgs(const QString& home) {
  return {"--home",      home,          "--modem-id", "12345678",
          "--inverters", "4A07:3,2000", "--sun-time", "12:00"};
}

// --- the Wi-Fi module search ---

class DiscoverySim : public ::testing::Test {
 protected:
  DiscoverySim() {
    EnsureApp();
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    fields.ip = "10.0.0.9";
    fields.port = "1234";
    fields.localPort = "4321";
    QObject::connect(&discovery, &ModuleDiscovery::received,
                     [this](const QByteArray& d, bool handledNow) {
                       (handledNow ? handled : ignored) << QString::fromLatin1(d);
                     });
  }

  bool startSim(const QStringList& wifi) {
    simPort = SimProcess::FreeTcpPort();
    QStringList args = SimArgs(home.path());
    args += {"--transport",   "tcp-server",
             "--listen-port", QString::number(simPort),
             "--wifi-port",   QString::number(endpoint.modulePort)};
    sim.reset();  // one module on the port at a time
    sim = std::make_unique<SimProcess>(args + wifi);
    if (!sim->IsReady()) ADD_FAILURE() << sim->Error();
    return sim->IsReady();
  }
  // The search ends when the module's setting (or its error) has been handled.
  bool lastAnswerHandled() const {
    for (const QString& d : handled)
      if (d.toUpper().startsWith("+OK=") || d.toUpper().startsWith("+ERR")) return true;
    return false;
  }

  QTemporaryDir home;
  SharedState shared;
  Clock clock;
  RecordingStation station;
  FakeFields fields{shared};
  const DiscoveryEndpoint endpoint = LoopbackEndpoint();
  ModuleDiscovery discovery{fields, station, clock, shared, endpoint};
  QStringList handled, ignored;
  quint16 simPort = 0;
  std::unique_ptr<SimProcess> sim;
};

TEST_F(DiscoverySim, TheModuleAnswersFillTheHostFields) {
  struct Case {
    const char* name;
    QStringList wifi;
    QString ip, port, localPort;  // "<sim>" stands for the simulator's TCP port
    int protocol;
    int tcpHandling;
  };
  const Case cases[] = {
      {"TCP server: the station is its client",
       {},
       "127.0.0.1",
       "<sim>",
       "4321",
       ProtoTcpClient,
       1},
      {"answer without a comma",
       {"--wifi-discovery", "127.0.0.1"},
       "127.0.0.1",
       "<sim>",
       "4321",
       ProtoTcpClient,
       1},
      {"TCP client leaves the transport",
       {"--wifi-netp", "TCP,Client,7000"},
       "127.0.0.1",
       "7000",
       "4321",
       ProtoSerial,
       0},
      {"UDP fills both ports",
       {"--wifi-netp", "UDP,Server,7001"},
       "127.0.0.1",
       "7001",
       "7001",
       ProtoUdp,
       0},
      {"a port that is no number",
       {"--wifi-netp", "tcp,server,99x"},
       "127.0.0.1",
       "1234",
       "4321",
       ProtoTcpClient,
       1},
      {"+ERR=-2 empties the host", {"--wifi-error", "+err=-2"}, "", "", "4321", ProtoSerial, 0},
      {"other errors change nothing",
       {"--wifi-error", "+ERR=-1"},
       "127.0.0.1",
       "1234",
       "4321",
       ProtoSerial,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handled.clear();
    fields.ip = "10.0.0.9";
    fields.port = "1234";
    fields.localPort = "4321";
    fields.protocol = ProtoSerial;
    fields.tcpHandling = 0;
    ASSERT_TRUE(startSim(c.wifi));
    discovery.Search();
    ASSERT_TRUE(WaitFor([&] { return lastAnswerHandled(); })) << handled.join('|');
    const QString port = c.port == "<sim>" ? QString::number(simPort) : c.port;
    EXPECT_EQ(fields.ip, c.ip);
    EXPECT_EQ(fields.port, port);
    EXPECT_EQ(fields.localPort, c.localPort);
    EXPECT_EQ(fields.protocol, c.protocol);
    EXPECT_EQ(fields.tcpHandling, c.tcpHandling);
    EXPECT_EQ(discovery.ModuleAddress(), "127.0.0.1");
    EXPECT_TRUE(station.boxes.isEmpty());
  }
}

TEST_F(DiscoverySim, DatagramsOutsideASearchAreIgnored) {
  QUdpSocket stranger;
  const auto say = [&](const QByteArray& text) {
    stranger.writeDatagram(text, QHostAddress::LocalHost, endpoint.localPort);
  };
  // Loopback addresses only: the station talks to the module address it is told.
  ASSERT_TRUE(startSim({}));
  discovery.Search();
  ASSERT_TRUE(WaitFor([&] { return lastAnswerHandled(); }));
  sim.reset();
  // Ten seconds after the start answers still count (a second module is named, the one
  // followed stays); later ones do not.
  clock.advance(ModuleDiscovery::kAcceptMs);
  say("127.0.0.2,ACCF23A11000,HF-A11");
  ASSERT_TRUE(WaitFor([&] { return handled.contains("127.0.0.2,ACCF23A11000,HF-A11"); }));
  EXPECT_TRUE(station.statusTexts().last().contains("also found: 127.0.0.2"));
  clock.advance(1);
  say("127.0.0.3,ACCF23A11000,HF-A11");
  say("+ERR=-2");
  ASSERT_TRUE(WaitFor([&] { return ignored.size() == 2; }));
  EXPECT_EQ(fields.ip, "127.0.0.1");
  EXPECT_EQ(fields.port, QString::number(simPort));
  EXPECT_EQ(discovery.ModuleAddress(), "127.0.0.1");
}

// Answers that are no address the station may talk to start nothing: no "+ok", no AT command,
// and the host field keeps what it had; the exchange takes answers from the module followed
// alone.
TEST_F(DiscoverySim, OnlyAnAddressStartsTheExchangeAndOnlyItsModuleTakesPart) {
  QUdpSocket module, other;
  ASSERT_TRUE(module.bind(QHostAddress::LocalHost, endpoint.modulePort));
  ASSERT_TRUE(other.bind(QHostAddress("127.0.0.2"), endpoint.modulePort));
  const auto answer = [&](QUdpSocket& from, const QByteArray& text) {
    from.writeDatagram(text, QHostAddress::LocalHost, endpoint.localPort);
  };
  QList<QByteArray> toModule;
  QObject::connect(&module, &QUdpSocket::readyRead, [&] {
    while (module.hasPendingDatagrams()) toModule << module.receiveDatagram().data();
  });
  discovery.Search();
  ASSERT_TRUE(WaitFor([&] { return toModule.size() == 1; }));  // the discovery request
  for (const QByteArray& junk :
       {QByteArray("bogus,x"), QByteArray("0.0.0.0,ACCF"), QByteArray("AT+W"),
        QByteArray(60000, '"'), QByteArray("255.255.255.255,ACCF"),
        QByteArray("127.000.000.001,ACCF")})  // leading zeros read as octal: no address
    answer(module, junk);
  answer(module, "+ok");               // command mode of no module followed: nothing is sent
  WaitFor([] { return false; }, 300);  // let anything that would follow arrive
  EXPECT_EQ(toModule.size(), 1);
  EXPECT_EQ(fields.ip, "10.0.0.9");

  answer(module, "127.0.0.1,ACCF23A11000,HF-A11");
  ASSERT_TRUE(WaitFor([&] { return fields.ip == "127.0.0.1" && toModule.size() == 2; }));
  EXPECT_EQ(toModule.last(), "+ok");
  answer(other, "+ok=UDP,Server,7009\r\n\r\n");  // another module's setting: not taken
  answer(module, "+ok");
  ASSERT_TRUE(WaitFor([&] { return toModule.size() == 4; }));
  EXPECT_EQ(toModule.mid(2), (QList<QByteArray>{"AT+W", "AT+NETP\r"}));
  answer(module, "+ok=TCP,Server,7010\r\n\r\n");
  ASSERT_TRUE(WaitFor([&] { return fields.port == "7010"; }));
  EXPECT_EQ(fields.protocol, ProtoTcpClient);
  // A setting whose port is no port number (1..65535 in digits) leaves the port as it was.
  for (const QByteArray& port : {QByteArray("99999"), QByteArray("+7011"), QByteArray("0")})
    answer(module, "+ok=TCP,Server," + port + "\r\n\r\n");
  ASSERT_TRUE(WaitFor([&] { return toModule.size() == 8; }));  // each one's AT+Q
  EXPECT_EQ(fields.port, "7010");
}

// What the installer is told: the search's start, the module found as soon as it answers, and
// at the end of its 10 s (by the clock) the module taken, or that none answered and how many
// answers were of no use.
TEST_F(DiscoverySim, TheSearchSaysHowItWent) {
  using State = ModuleSearchOutcome::State;
  QList<ModuleSearchOutcome> told;
  QObject::connect(&discovery, &ModuleDiscovery::outcomeChanged,
                   [&](const ModuleSearchOutcome& o) { told << o; });
  discovery.endCheckMs = 20;
  const auto ended = [&] { return !told.isEmpty() && told.last().ended; };
  struct Case {
    const char* name;
    bool sim;
    QStringList wifi;
    State state;
    QString taken;
    int ignored;
  } cases[] = {
      {"the simulator's module", true, {}, State::Found, "127.0.0.1", 0},
      {"an answer that is no address",
       true,
       {"--wifi-discovery", "bogus"},
       State::NoneInTime,
       "",
       1},
      {"nothing answers", false, {}, State::NoneInTime, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    handled.clear();
    sim.reset();
    if (c.sim) {
      ASSERT_TRUE(startSim(c.wifi));
    }
    discovery.Search();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.first().state, State::Searching);
    if (c.state == State::Found) {
      ASSERT_TRUE(WaitFor([&] { return lastAnswerHandled(); }));
      EXPECT_EQ(told.last().state, State::Found);  // told at once, before the 10 s are up
      EXPECT_FALSE(told.last().ended);
    } else if (c.sim) {
      ASSERT_TRUE(WaitFor([&] { return handled.size() == 1; }));
    }
    WaitFor([] { return false; }, 100);
    EXPECT_FALSE(ended());
    clock.advance(ModuleDiscovery::kAcceptMs + 1);
    ASSERT_TRUE(WaitFor(ended));
    EXPECT_EQ(told.last().state, c.state);
    EXPECT_EQ(told.last().taken, c.taken);
    EXPECT_EQ(told.last().ignored, c.ignored);
    EXPECT_FALSE(discovery.Searching());
  }
}

TEST_F(DiscoverySim, ATakenPortIsReported) {
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, endpoint.localPort));
  int failures = 0;
  QObject::connect(&discovery, &ModuleDiscovery::searchFailed, [&] { ++failures; });
  QList<ModuleSearchOutcome> told;
  QObject::connect(&discovery, &ModuleDiscovery::outcomeChanged,
                   [&](const ModuleSearchOutcome& o) { told << o; });
  discovery.Search();
  EXPECT_EQ(failures, 1);
  ASSERT_EQ(told.size(), 1);
  EXPECT_EQ(told[0].state, ModuleSearchOutcome::State::CouldNotStart);
  EXPECT_TRUE(station.boxes.isEmpty());  // the station says it
  EXPECT_FALSE(discovery.Searching());
  EXPECT_EQ(fields.ip, "10.0.0.9");
}

// --- the maintenance commands on the wire ---

class ServiceSim : public SimLinkTest {
 protected:
  ServiceSim() : SimLinkTest(QTime(12, 1, 0)) {}
  ~ServiceSim() override { link.DisConnect(); }

  bool startUdpSim(const QStringList& extra = {}) {
    shared.iProtocol = ProtoUdp;
    shared.HostPort = SimProcess::FreeUdpPort();
    shared.LocalHostPort = SimProcess::FreeUdpPort();
    sim = std::make_unique<SimProcess>(SimArgs(home.path()) +
                                       QStringList{"--transport", "udp", "--listen-port",
                                                   QString::number(shared.HostPort), "--reply-port",
                                                   QString::number(shared.LocalHostPort)} +
                                       extra);
    if (!sim->IsReady()) ADD_FAILURE() << sim->Error();
    return sim->IsReady();
  }
  bool idle() {
    return link.Queues().AllEmpty() && link.Context().st.inProgress.isEmpty() &&
           !link.Service().WaitingForPermission();
  }
  // Frames the modem received after the connection test, without the network prefix.
  QStringList frames() const {
    QStringList out;
    for (const QString& f : sim->FrameLog()) out << f.mid(kNetPrefixChars);
    return out.mid(1);
  }
};

TEST_F(ServiceSim, EveryOperationPutsItsFramesOnTheWire) {
  ASSERT_TRUE(startUdpSim({"--unlock-byte", "3C"}));
  link.SetUnlockByte(0x3C);
  link.ConnectAndTest();
  ASSERT_TRUE(WaitFor([&] { return link.Connected(); }));
  const InverterSlot before = shared.slot(2);

  Maintenance& m = link.Service();
  m.SwitchInverter("4A07", true);
  m.SwitchInverter("4A07", false);
  m.LimitPower("4A07", 37);
  ASSERT_TRUE(WaitFor([&] { return idle(); }));
  EXPECT_EQ(m.InitializeInverter("2000"), Maintenance::Outcome::Queued);
  ASSERT_TRUE(WaitFor([&] { return idle(); }));
  m.GetModemId();
  ASSERT_TRUE(WaitFor([&] { return idle(); }));
  EXPECT_EQ(station.modemIdFields, "12345678");
  m.SetModemId("12345678");
  ASSERT_TRUE(WaitFor([&] { return idle(); }));
  m.GetInverterId();
  ASSERT_TRUE(WaitFor([&] { return idle(); }));
  ASSERT_EQ(m.SetInverterId("2000"), Maintenance::Outcome::Queued);
  ASSERT_TRUE(WaitFor([&] { return idle(); }));
  EXPECT_TRUE(station.controlInfo.contains("2000")) << station.controlInfo;
  m.GetChartData("7777");  // not in the list
  ASSERT_TRUE(WaitFor([&] { return idle(); }, 10000, [&] { link.ExecutorTick(); }));

  EXPECT_EQ(frames(),
            (QStringList{
                "F3 12 34 56 78 4A 07 66", "F2 12 34 56 78 4A 07 65", "F4 12 34 56 78 4A 07 67",
                "F2 12 34 56 78 4A 07 65", "F1 12 34 56 78 4A 07 25", "F2 12 34 56 78 4A 07 65",
                "F3 12 34 56 78 20 00 66", "F1 12 34 56 78 20 00 5F", "FA FF FF FF FF FF FF 6D",
                "F9 12 34 56 78 FF FF 6C", "F7 12 34 56 78 FF FF 6A", "E4 12 34 56 78 FF FF 3C",
                "F6 12 34 56 78 20 00 69", "F5 12 34 56 78 77 77 68",
                "F5 12 34 56 78 77 77 68",  // no answer: sent once more
            }));
  EXPECT_EQ(shared.slot(2).KwhDay, before.KwhDay);  // no record took the unknown answer
}

TEST_F(ServiceSim, RawSendGoesOutWhileCommandsWait) {
  ASSERT_TRUE(startUdpSim({"--delay-ms", "300"}));
  link.ConnectAndTest();
  ASSERT_TRUE(WaitFor([&] { return link.Connected(); }));
  link.EnqueueCommand(QueueId::Manual, StatusRequest("12345678", "4A07"));
  link.EnqueueCommand(QueueId::Manual, StatusRequest("12345678", "2000"));
  ASSERT_TRUE(sim->WaitForFrames(2));
  EXPECT_EQ(link.Service().SendRaw("fe 12 34 56 78 4a 07 00"), Maintenance::Outcome::Queued);
  ASSERT_TRUE(sim->WaitForFrames(3));
  EXPECT_EQ(frames(), (QStringList{"F2 12 34 56 78 4A 07 65", "FE 12 34 56 78 4A 07 00"}));
  // The queues are as they were: the read in flight and the one waiting its turn.
  EXPECT_EQ(link.Queues().Count(QueueId::Manual), 2);
  ASSERT_TRUE(WaitFor([&] { return idle(); }, 10000, [&] { link.ExecutorTick(); }));
  EXPECT_TRUE(frames().contains("F2 12 34 56 78 20 00 65"));
}

// What the station does not take goes nowhere: no ID the inverter list refuses and no text
// that is not a frame reaches the modem, while the next good frame does.
TEST_F(ServiceSim, RefusedIdsAndTextsPutNothingOnTheWire) {
  ASSERT_TRUE(startUdpSim({"--unlock-byte", "3C"}));
  link.SetUnlockByte(0x3C);
  link.ConnectAndTest();
  ASSERT_TRUE(WaitFor([&] { return link.Connected(); }));
  Maintenance& m = link.Service();
  using O = Maintenance::Outcome;
  EXPECT_EQ(m.SetInverterId("123456789"), O::BadField);
  EXPECT_EQ(m.SetInverterId("1234"), O::BadField);
  EXPECT_EQ(m.SetModemId("123456789"), O::BadField);
  EXPECT_EQ(m.InitializeInverter("F000"), O::BadField);
  EXPECT_EQ(m.SendRaw("hello world"), O::BadField);
  EXPECT_EQ(m.SendRaw("F2 12 34 56 78 4A 07 6"), O::BadField);
  EXPECT_EQ(m.SendRaw("F2 12 34 56 78 4A 07 65"), O::Queued);
  ASSERT_TRUE(sim->WaitForFrames(2));
  ASSERT_TRUE(WaitFor([&] { return idle(); }));
  EXPECT_EQ(frames(), QStringList{"F2 12 34 56 78 4A 07 65"});
}

// --- the reconnect procedure ends in a search ---

TEST_F(ServiceSim, ADroppedTcpLinkThatNeverReturnsIsFoundAgainByTheSearch) {
  FakeFields fields{shared};
  const DiscoveryEndpoint endpoint = LoopbackEndpoint();
  ModuleDiscovery discovery{fields, station, clock, shared, endpoint};
  PlantModel plant{shared, clock, station.Ui(), station};
  DeviceLink tcpLink{shared, clock, calibration, station.Ui(), plant, &discovery};
  tcpLink.Lifecycle().reconnectIntervalMs = 0;
  tcpLink.Lifecycle().searchStartMs = 0;
  tcpLink.Lifecycle().searchWaitMs = 1000;

  shared.iProtocol = ProtoTcpClient;
  shared.HostPort = SimProcess::FreeTcpPort();
  sim = std::make_unique<SimProcess>(
      SimArgs(home.path()) +
      QStringList{"--transport", "tcp-server", "--listen-port", QString::number(shared.HostPort)});
  ASSERT_TRUE(sim->IsReady()) << sim->Error();
  tcpLink.ConnectAndTest();
  ASSERT_TRUE(WaitFor([&] { return tcpLink.Connected(); }));

  // The modem moves to another port; only its Wi-Fi module knows where.
  sim.reset();
  const quint16 newPort = SimProcess::FreeTcpPort();
  auto moved = std::make_unique<SimProcess>(
      SimArgs(home.path()) + QStringList{"--transport", "tcp-server", "--listen-port",
                                         QString::number(newPort), "--wifi-port",
                                         QString::number(endpoint.modulePort)});
  ASSERT_TRUE(moved->IsReady()) << moved->Error();

  ASSERT_TRUE(WaitFor([&] { return tcpLink.Connected() && shared.HostPort == newPort; }, 60000))
      << station.statusTexts().join('\n');
  EXPECT_EQ(shared.HostIP, "127.0.0.1");
  const QStringList log = station.statusTexts();
  EXPECT_EQ(log.filter(LangText(shared, Txt::RetryAbandoned)).size(), 1);
  EXPECT_EQ(log.filter(LangText(shared, Txt::ModemSearchDone) + "(127.0.0.1)").size(), 1);
  EXPECT_EQ(log.filter(LangText(shared, Txt::ModemAutoConnect) + "(127.0.0.1)").size(), 1);
  tcpLink.DisConnect();
}

}  // namespace
