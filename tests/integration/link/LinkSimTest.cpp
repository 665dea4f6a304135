// The link against the device simulator on every transport: connection test, patrol, a full
// five-minute cycle decoded through the calibration files, fault cases, and the exact bytes
// the simulator received.

#include "SimLinkTest.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "link/DeviceLink.h"
#include "link/FrameCodec.h"
#include "support/SimProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qzm;
using namespace qzm::test;

namespace {

enum class Medium { Serial, Udp, SimTcpServer, SimTcpClient };

struct MediumCase {
  const char* name;
  Medium medium;
};

const MediumCase kMedia[] = {
    {"serial", Medium::Serial},
    {"udp", Medium::Udp},
    {"station_tcp_client", Medium::SimTcpServer},
    {"station_tcp_server", Medium::SimTcpClient},
};

class LinkSim : public SimLinkTest {
 protected:
  LinkSim() : SimLinkTest(QTime(12, 4, 0)) {}

  // Starts the simulator for the medium and points the station's settings at it.
  bool startSim(Medium m, const QStringList& extra = {}) {
    QStringList args = {"--home",      home.path(),          "--modem-id", "12345678",
                        "--inverters", "4A07:3,2000,D0FF:9", "--sun-time", "12:00"};
    args += extra;
    switch (m) {
      case Medium::Serial:
        shared.iProtocol = ProtoSerial;
        args += {"--transport", "serial"};
        break;
      case Medium::Udp:
        shared.iProtocol = ProtoUdp;
        shared.HostPort = SimProcess::FreeUdpPort();
        shared.LocalHostPort = SimProcess::FreeUdpPort();
        args += {"--transport",   "udp",
                 "--listen-port", QString::number(shared.HostPort),
                 "--reply-port",  QString::number(shared.LocalHostPort)};
        break;
      case Medium::SimTcpServer:
        shared.iProtocol = ProtoTcpClient;
        if (shared.HostPort == 0) shared.HostPort = SimProcess::FreeTcpPort();
        args += {"--transport", "tcp-server", "--listen-port", QString::number(shared.HostPort)};
        break;
      case Medium::SimTcpClient:
        shared.iProtocol = ProtoTcpServer;
        shared.LocalHostPort = SimProcess::FreeTcpPort();
        args +=
            {"--transport", "tcp-client", "--connect-port", QString::number(shared.LocalHostPort)};
        break;
    }
    sim = std::make_unique<SimProcess>(args);
    if (!sim->IsReady()) {
      ADD_FAILURE() << sim->Error();
      return false;
    }
    shared.ModemPort = sim->PtyPath();
    return true;
  }

  // Lets events run until pred holds; with drive, also ticks the executor between rounds,
  // so time-outs of 300 ticks pass without waiting 3 s each.
  bool waitFor(const std::function<bool()>& pred, int timeoutMs = 20000, bool drive = false) {
    if (!drive) return WaitFor(pred, timeoutMs);
    return WaitFor(pred, timeoutMs, [this] { link.ExecutorTick(); });
  }

  bool connectLink(Medium m) {
    if (m == Medium::SimTcpClient) link.Lifecycle().serverSettleMs = 300;
    link.ConnectAndTest();
    return waitFor([&] { return link.Connected(); }, 15000);
  }

  bool idle() const {
    return link.Queues().AllEmpty() &&
           const_cast<DeviceLink&>(link).Context().st.inProgress.isEmpty();
  }

  QString prefix(Medium m) const {
    return m == Medium::Serial ? QString() : QString(kNetPrefixText);
  }
};

TEST_F(LinkSim, EveryTransportConnectsPatrolsAndRunsAFiveMinuteCycle) {
  for (const MediumCase& c : kMedia) {
    SCOPED_TRACE(c.name);
    link.DisConnect();
    link.SetShowCom(true);
    station.calls.clear();
    station.group.clear();
    station.debug.clear();
    for (int n = 1; n <= 3; ++n) shared.slot(n).InverterStatus = StatusOn;
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 4, 0)));
    shared.LastSaveMinute = 3;
    if (c.medium == Medium::SimTcpClient) {
      // The station listens first; the simulator connects to it.
      shared.iProtocol = ProtoTcpServer;
      shared.LocalHostPort = SimProcess::FreeTcpPort();
      link.Lifecycle().serverSettleMs = 1500;
      link.ConnectAndTest();
      QStringList args = {"--home",     home.path(),      "--modem-id",
                          "12345678",   "--inverters",    "4A07:3,2000,D0FF:9",
                          "--sun-time", "12:00",          "--transport",
                          "tcp-client", "--connect-port", QString::number(shared.LocalHostPort)};
      sim = std::make_unique<SimProcess>(args);
      ASSERT_TRUE(sim->IsReady()) << sim->Error();
      ASSERT_TRUE(waitFor([&] { return link.Connected(); }, 15000));
    } else {
      ASSERT_TRUE(startSim(c.medium));
      ASSERT_TRUE(connectLink(c.medium));
    }
    ASSERT_TRUE(sim->WaitForFrames(1));
    EXPECT_EQ(sim->FrameLog().first(), prefix(c.medium) + "F8 12 34 56 78 FF FF 6B");
    // The communication display shows each send on its own line and appends what came back.
    const QString tag = c.medium == Medium::Serial         ? shared.ModemPort
                        : c.medium == Medium::Udp          ? QStringLiteral("UDP")
                        : c.medium == Medium::SimTcpServer ? QStringLiteral("TCPC")
                                                           : QStringLiteral("TCPS");
    ASSERT_FALSE(station.debug.isEmpty());
    const QString sendLine = "[" + tag + "][" + prefix(c.medium) + "F8 12 34 56 78 FF FF 6B]  ";
    EXPECT_EQ(station.debug.first().left(sendLine.size()), sendLine);
    // The answer follows a send line (on the TCP client the first read may wait for a resend).
    EXPECT_GE(station.debug.join('\n').count(prefix(c.medium) + "F8 12 34 56 78 FF FF 6B"), 2);

    // The five-minute boundary: a status and a chart-data read for every inverter in order.
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
    link.FiveMinuteTick();
    ASSERT_TRUE(waitFor([&] { return idle() && station.calls.contains("SaveCycle"); }))
        << station.groupTexts().join('\n');
    // With a healthy device every command goes out once: the test frame, then 2N frames.
    const QStringList sent = sim->FrameLog();
    const QString p = prefix(c.medium);
    EXPECT_EQ(sent.first(), p + "F8 12 34 56 78 FF FF 6B");
    EXPECT_EQ(sent.mid(1),
              (QStringList{p + "F2 12 34 56 78 4A 07 65", p + "F5 12 34 56 78 4A 07 68",
                           p + "F2 12 34 56 78 20 00 65", p + "F5 12 34 56 78 20 00 68",
                           p + "F2 12 34 56 78 D0 FF 65", p + "F5 12 34 56 78 D0 FF 68"}));
    for (int n = 1; n <= 3; ++n) {
      const InverterSlot& s = shared.slot(n);
      SCOPED_TRACE(s.InverterID.toStdString());
      EXPECT_EQ(s.InverterStatus, StatusOn);
      EXPECT_EQ(s.AcVoltage, 2300000);  // 230 V mains through the 0.25 V steps
      EXPECT_GT(s.DcCurrent, 0);
      EXPECT_GT(s.DcVoltage, 0);
      EXPECT_GT(s.PowerFive, 0);
      EXPECT_GT(s.KwhFive, 0);
      EXPECT_LE(s.PowerFive, ModelRatedPower(s.InverterModel) + 100);
    }
    // The station decodes exactly the values the simulator built its raw codes from.
    for (const QString& line : sim->ValuesLog()) {
      const QMap<QString, QString> v = ValuesOf(line);
      const InverterSlot& s = shared.slot(FindInverter(shared, line.section(' ', 1, 1)));
      if (line.startsWith("F2")) {
        EXPECT_EQ(Shown(s.DcCurrent), v["DCI"]) << line;
        EXPECT_EQ(Shown(s.DcVoltage), v["DCV"]) << line;
        EXPECT_EQ(Shown(s.AcCurrent), v["ACI"]) << line;
        EXPECT_EQ(Shown(s.AcVoltage), v["ACV"]) << line;
        EXPECT_EQ(QString::number(s.Temperature), v["TEMP"]) << line;
      } else {
        EXPECT_EQ(QString::number(s.PowerFive, 'f', 4), v["POWER"]) << line;
        EXPECT_EQ(QString::number(s.KwhFive, 'f', 4), v["KWH"]) << line;
      }
      EXPECT_EQ(QString::number(s.InverterCalRow), v["ROW"]) << line;
    }
    EXPECT_EQ(sim->ValuesLog().size(), 6);
    EXPECT_TRUE(station.groupTexts().filter("Repeat!").isEmpty());
    EXPECT_EQ(shared.slot(1).InverterCalRow, 3);
    EXPECT_EQ(shared.slot(3).InverterCalRow, 9);
    EXPECT_EQ(station.groupTexts().filter("...Successed!").size(), 3);

    // The patrol reads the first flagged inverter once the queues are empty.
    const int before = sim->FrameLog().size();
    link.SetPatrol(true);
    ASSERT_TRUE(sim->WaitForFrames(before + 1, 5000));
    EXPECT_EQ(sim->FrameLog().at(before), p + "F2 12 34 56 78 4A 07 65");
    link.SetPatrol(false);
    link.DisConnect();
    EXPECT_FALSE(link.Connected());
    sim.reset();
  }
}

TEST_F(LinkSim, SilentInverterEndsInFault) {
  ASSERT_TRUE(startSim(Medium::Udp, {"--silent", "2000"}));
  ASSERT_TRUE(connectLink(Medium::Udp));
  link.EnqueueCommand(QueueId::Poll, StatusRequest("12345678", "2000"));
  link.EnqueueCommand(QueueId::Poll, StatusRequest("12345678", "4A07"));
  ASSERT_TRUE(waitFor([&] { return idle(); }, 20000, true));
  EXPECT_EQ(shared.slot(2).InverterStatus, StatusFault);
  EXPECT_EQ(shared.slot(1).InverterStatus, StatusOn);
  EXPECT_EQ(station.groupTexts().filter("12345678/2000...").join('|'), "12345678/2000...Failed!");
  EXPECT_EQ(sim->FrameLog().count("51 5A 00 F2 12 34 56 78 20 00 65"), 2);  // sent, resent once
}

// The status answer of the second inverter comes as 8 bytes, a pause, and 9 bytes. A short
// pause is one answer; a pause longer than the read interval makes one resend, and the rest of
// the split answer shifts no later answer: every other command of the cycle goes out once.
TEST_F(LinkSim, SplitSerialAnswers) {
  const struct {
    int gapMs;
    int sends;  // of the split status request
  } cases[] = {{40, 1}, {300, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gapMs);
    link.DisConnect();
    shared.LastSaveMinute = 3;
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 4, 0)));
    ASSERT_TRUE(
        startSim(Medium::Serial, {"--split-at", "4", "--split-gap-ms", QString::number(c.gapMs)}));
    ASSERT_TRUE(connectLink(Medium::Serial));
    station.calls.clear();
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
    link.FiveMinuteTick();
    ASSERT_TRUE(waitFor([&] { return idle() && station.calls.contains("SaveCycle"); }));
    QStringList expected = {"F8 12 34 56 78 FF FF 6B", "F2 12 34 56 78 4A 07 65",
                            "F5 12 34 56 78 4A 07 68"};
    for (int i = 0; i < c.sends; ++i) expected << "F2 12 34 56 78 20 00 65";
    expected << "F5 12 34 56 78 20 00 68"
             << "F2 12 34 56 78 D0 FF 65"
             << "F5 12 34 56 78 D0 FF 68";
    EXPECT_EQ(sim->FrameLog(), expected);
    const QString values = sim->ValuesLog().filter("F2 2000").last();
    EXPECT_EQ(Shown(shared.slot(2).DcCurrent), ValuesOf(values)["DCI"]);
    EXPECT_EQ(shared.slot(2).InverterStatus, StatusOn);
    EXPECT_EQ(station.groupTexts().filter("12345678/2000").join('|'), "12345678/2000...Successed!");
    sim.reset();
  }
}

TEST_F(LinkSim, DroppedTcpConnectionReconnectsWithOneRetryLine) {
  ASSERT_TRUE(startSim(Medium::SimTcpServer));
  ASSERT_TRUE(connectLink(Medium::SimTcpServer));
  const quint16 port = shared.HostPort;
  link.EnqueueCommand(QueueId::Manual, StatusRequest("12345678", "4A07"));
  ASSERT_TRUE(waitFor([&] { return idle(); }));

  link.SetPatrol(true);
  sim.reset();  // the modem host goes away
  ASSERT_TRUE(waitFor([&] { return link.ModemLost(); }, 5000));
  // Each attempt connects without blocking and reports when the connect has failed.
  for (int attempt = 1; attempt <= 4; ++attempt) {
    const QString tag = QStringLiteral(" - r%1 - ").arg(attempt);
    ASSERT_TRUE(waitFor([&] { return station.status.back().text.contains(tag); }, 5000)) << attempt;
    if (attempt < 4) link.Lifecycle().RetryNow();
  }
  const auto retries = [&] {
    int n = 0;
    for (const auto& l : station.status) n += l.text.contains(" - r") ? 1 : 0;
    return n;
  };
  EXPECT_EQ(retries(), 1);
  EXPECT_TRUE(station.status.back().text.contains(" - r4 - "));
  EXPECT_EQ(station.status.back().colour, LogColour::Red);
  link.EnqueueCommand(QueueId::Manual, StatusRequest("12345678", "2000"));
  link.ExecutorTick();  // nothing moves while the link is lost
  EXPECT_EQ(link.Queues().Count(QueueId::Manual), 1);

  // The operator switches the patrol off while the link is down.
  link.SetPatrol(false);
  shared.HostPort = port;
  ASSERT_TRUE(startSim(Medium::SimTcpServer));
  link.Lifecycle().RetryNow();
  ASSERT_TRUE(waitFor([&] { return !link.ModemLost(); }, 5000));
  EXPECT_TRUE(link.Connected());
  EXPECT_EQ(station.status.back().colour, LogColour::Green);
  EXPECT_EQ(retries(), 1);
  // Polling and recording go on: the executor and the five-minute timer run again.
  EXPECT_TRUE(link.Context().executorTimer.isActive());
  EXPECT_TRUE(link.Context().fiveMinuteTimer.isActive());
  ASSERT_TRUE(waitFor([&] { return idle(); }, 20000, true));
  EXPECT_TRUE(sim->FrameLog().contains("51 5A 00 F2 12 34 56 78 20 00 65"));
  station.calls.clear();
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 10, 0)));
  ASSERT_TRUE(waitFor([&] { return station.calls.contains("SaveCycle"); }));
}

// The modem is away when the station starts: the failed attempt is retried, quietly, until it
// is back, and the next boundary is polled and recorded.
TEST_F(LinkSim, FailedConnectionIsRetriedUntilTheModemIsBack) {
  for (const Medium m : {Medium::Udp, Medium::SimTcpServer}) {
    SCOPED_TRACE(m == Medium::Udp ? "udp" : "tcp client");
    link.DisConnect();
    station.status.clear();
    station.boxes.clear();
    link.Lifecycle().retryIntervalMs = 50;
    // Settings as the simulator will need them, with nothing behind them yet (a port of its
    // own: the UDP round's port number may be taken by a TCP listener elsewhere).
    shared.HostPort = 0;
    ASSERT_TRUE(startSim(m));
    sim.reset();
    link.ConnectAndTest();
    for (int i = 0; i < 3 * 300 + 10 && link.Testing(); ++i) {
      QCoreApplication::processEvents();
      link.TestTick();
    }
    ASSERT_FALSE(link.Connected());
    EXPECT_TRUE(waitFor([&] { return link.Lifecycle().RetryPending(); }, 5000));
    // A further attempt while it is still away rewrites the line of the attempts, and shows
    // no box.
    const std::size_t lines = station.status.size();
    const int boxes = station.boxes.size();
    if (m == Medium::SimTcpServer) {
      ASSERT_TRUE(waitFor([&] { return station.status.back().text.contains("attempt 2"); }, 5000))
          << station.status.back().text;
      EXPECT_EQ(station.status.size(), lines);
      EXPECT_EQ(station.boxes.size(), boxes);
    }

    const quint16 hostPort = shared.HostPort, localPort = shared.LocalHostPort;
    QStringList args = {"--home",      home.path(),          "--modem-id", "12345678",
                        "--inverters", "4A07:3,2000,D0FF:9", "--sun-time", "12:00"};
    if (m == Medium::Udp)
      args += {"--transport",   "udp",
               "--listen-port", QString::number(hostPort),
               "--reply-port",  QString::number(localPort)};
    else
      args += {"--transport", "tcp-server", "--listen-port", QString::number(hostPort)};
    sim = std::make_unique<SimProcess>(args);
    ASSERT_TRUE(sim->IsReady()) << sim->Error();
    ASSERT_TRUE(waitFor([&] { return link.Connected(); }, 15000));
    EXPECT_EQ(station.boxes.size(), boxes);

    station.calls.clear();
    shared.LastSaveMinute = 0;
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
    ASSERT_TRUE(waitFor([&] { return station.calls.contains("SaveCycle"); }));
    sim.reset();
  }
  link.DisConnect();
  EXPECT_FALSE(link.Lifecycle().RetryPending());  // the operator's disconnect ends the retries
}

// Listening for the modem host, the station refuses any other peer (told once) and the modem
// host still gets through.
TEST_F(LinkSim, TcpServerAcceptsOnlyTheModemHost) {
  shared.iProtocol = ProtoTcpServer;
  shared.HostIP = "127.0.0.1";
  shared.LocalHostPort = SimProcess::FreeTcpPort();
  link.Lifecycle().serverSettleMs = 1500;
  link.ConnectAndTest();
  for (int i = 0; i < 2; ++i) {
    QTcpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress("127.0.0.2")));
    stranger.connectToHost(QHostAddress::LocalHost, shared.LocalHostPort);
    ASSERT_TRUE(stranger.waitForConnected(2000));
    ASSERT_TRUE(
        waitFor([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }, 3000));
  }
  const QStringList refusals = station.statusTexts().filter("Refused a connection from 127.0.0.2");
  EXPECT_EQ(refusals.size(), 1);
  QStringList args = {"--home",     home.path(),      "--modem-id",
                      "12345678",   "--inverters",    "4A07:3,2000,D0FF:9",
                      "--sun-time", "12:00",          "--transport",
                      "tcp-client", "--connect-port", QString::number(shared.LocalHostPort)};
  sim = std::make_unique<SimProcess>(args);
  ASSERT_TRUE(sim->IsReady()) << sim->Error();
  ASSERT_TRUE(waitFor([&] { return link.Connected(); }, 15000));
}

TEST_F(LinkSim, ConnectionTestFailsAgainstASilentModem) {
  ASSERT_TRUE(startSim(Medium::Udp, {"--silent-modem"}));
  link.ConnectAndTest();
  // Three attempts of 300 ticks each, driven directly.
  for (int i = 0; i < 3 * 300 + 10 && link.Testing(); ++i) {
    QCoreApplication::processEvents();
    link.TestTick();
  }
  EXPECT_FALSE(link.Connected());
  EXPECT_FALSE(link.Testing());
  sim->WaitForFrames(3);
  EXPECT_EQ(sim->FrameLog().count("51 5A 00 F8 12 34 56 78 FF FF 6B"), 3);
  EXPECT_EQ(station.boxes.size(), 1);
}

}  // namespace

// The modem goes away while the station patrols: within 20 s the link says the modem is
// lost and no inverter keeps a reading, on every transport the modem can be reached by.
class ModemLoss : public LinkSim, public ::testing::WithParamInterface<MediumCase> {};

TEST_P(ModemLoss, IsNoticedWithin20Seconds) {
  const Medium m = GetParam().medium;
  ASSERT_TRUE(startSim(m));
  ASSERT_TRUE(connectLink(m));
  link.SetPatrol(true);
  ASSERT_TRUE(waitFor([&] { return shared.slot(1).heard == Heard::Answering; }));
  ASSERT_GT(shared.slot(1).DcVoltage, 0);

  sim.reset();
  QElapsedTimer since;
  since.start();
  ASSERT_TRUE(waitFor([&] { return link.ModemLost(); }, 25000));
  EXPECT_LT(since.elapsed(), 20000);
  for (int n = 1; n <= shared.MaxInverterNum; ++n) {
    EXPECT_NE(shared.slot(n).heard, Heard::Answering) << n;
    EXPECT_EQ(shared.slot(n).DcVoltage, 0) << n;
    EXPECT_EQ(shared.slot(n).PowerFive, 0) << n;
  }
  EXPECT_FALSE(link.Connected());
}

INSTANTIATE_TEST_SUITE_P(Transports, ModemLoss, ::testing::Values(kMedia[0], kMedia[1], kMedia[2]),
                         [](const auto& info) { return std::string(info.param.name); });

// A test program that aborts leaves no simulator behind.
TEST(TestProcesses, EndWithTheTestThatStartedThem) {
  // What the aborted program leaves in its temporary folder goes with the test's.
  QTemporaryDir tmp;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TMPDIR"), tmp.path());
  QProcess test;
  test.setProcessEnvironment(env);
  test.start(QStringLiteral(ABORT_WITH_SIMULATOR), {});
  ASSERT_TRUE(test.waitForFinished(20000));
  EXPECT_EQ(test.exitStatus(), QProcess::CrashExit);
  const QString pid = QString::fromLatin1(test.readAllStandardOutput()).trimmed();
  ASSERT_FALSE(pid.isEmpty()) << test.readAllStandardError().toStdString();
  const QString proc = QStringLiteral("/proc/") + pid;
  QElapsedTimer waited;
  waited.start();
  // Gone, or a zombie its new parent has not reaped yet: either way it no longer runs.
  const auto running = [&] {
    QFile status(proc + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly)) return false;
    return !status.readAll().contains("State:\tZ");
  };
  while (running() && waited.elapsed() < 3000) QThread::msleep(20);
  EXPECT_FALSE(running()) << "simulator " << pid.toStdString() << " outlived its test";
}
