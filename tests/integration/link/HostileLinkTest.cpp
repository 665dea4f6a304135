// The link against a modem the test plays itself over real loopback sockets, so that it can
// answer as no well-behaved device would: late, for another modem, from another port, with
// blank frames, or not at all while connections pile up. What reaches the inverter records
// is only the modem's own answer to the command in flight, and no such answer costs a try.

#include "LinkFixture.h"
#include "SimLinkTest.h"
#include "core/Texts.h"
#include "link/FrameCodec.h"
#include "link/TcpServerTransport.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace qzm;
using namespace qzm::test;

namespace {

QByteArray Net(const QString& answerText) {
  return HexTextToBytes(QLatin1String(kNetPrefixText) + answerText);
}

// What a sound modem answers on the network (head, ignored bytes, data).
QByteArray GoodAnswer(const QByteArray& request, int dcVoltageCode = 300) {
  const QByteArray body = request.mid(3, 8);
  const int code = static_cast<unsigned char>(body[0]);
  const QString inverter = Command(body).Inverter();
  if (code == kCodeStatus)
    return Net(StatusAnswer(inverter, 0, {500, dcVoltageCode, 100, 920, 60}, true));
  if (code == kCodeChartData)
    return Net(ChartAnswer(inverter, 0,
                           {{{100, 920}, {100, 920}, {100, 920}, {100, 920}, {100, 920}}}, true));
  return request.left(11) + QByteArray(code == kCodeTest ? 7 : 9, '\x01');
}

enum class Way { Udp, StationTcpClient, StationTcpServer };

// The modem: every request it receives goes to `reply`, and whatever that returns is sent
// back, frame by frame.
class ScriptedModem {
 public:
  std::function<QList<QByteArray>(const QByteArray& request)> reply = [](const QByteArray& r) {
    return QList<QByteArray>{GoodAnswer(r)};
  };
  QStringList requests;  // as command texts, without the prefix

  bool Start(Way way, SharedState& s) {
    way_ = way;
    switch (way) {
      case Way::Udp:
        s.iProtocol = ProtoUdp;
        s.HostPort = SimProcess::FreeUdpPort();
        s.LocalHostPort = SimProcess::FreeUdpPort();
        QObject::connect(&udp_, &QUdpSocket::readyRead, [this] {
          while (udp_.hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port = 0;
            QByteArray d(static_cast<int>(udp_.pendingDatagramSize()), '\0');
            udp_.readDatagram(d.data(), d.size(), &from, &port);
            for (const QByteArray& a : take(d)) udp_.writeDatagram(a, from, port);
          }
        });
        return udp_.bind(QHostAddress::LocalHost, s.HostPort);
      case Way::StationTcpClient:
        s.iProtocol = ProtoTcpClient;
        s.HostPort = SimProcess::FreeTcpPort();
        QObject::connect(&server_, &QTcpServer::newConnection,
                         [this] { attach(server_.nextPendingConnection()); });
        return server_.listen(QHostAddress::LocalHost, s.HostPort);
      case Way::StationTcpServer:
        s.iProtocol = ProtoTcpServer;
        s.LocalHostPort = SimProcess::FreeTcpPort();
        return true;
    }
    return false;
  }
  // The modem connects to the station's server.
  bool Dial(quint16 port) {
    auto* socket = new QTcpSocket;
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(2000)) return false;
    attach(socket);
    return true;
  }

 private:
  QList<QByteArray> take(const QByteArray& request) {
    requests << StrToHexStr(request.mid(3));
    return reply(request);
  }
  void attach(QTcpSocket* socket) {
    tcp_.reset(socket);
    QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
      buffer_ += socket->readAll();
      while (buffer_.size() >= 11) {
        const QByteArray request = buffer_.left(11);
        buffer_.remove(0, 11);
        for (const QByteArray& a : take(request)) {
          socket->write(a);
          socket->flush();
        }
      }
    });
  }
  Way way_ = Way::Udp;
  QUdpSocket udp_;
  QTcpServer server_;
  std::unique_ptr<QTcpSocket> tcp_;
  QByteArray buffer_;
};

class HostileLink : public SimLinkTest {
 protected:
  HostileLink() : SimLinkTest(QTime(12, 4, 0)) { link.Lifecycle().serverSettleMs = 300; }

  bool Connect(Way way) {
    if (!modem->Start(way, shared)) return false;
    link.ConnectAndTest();
    if (way == Way::StationTcpServer &&
        !WaitFor([&] { return modem->Dial(shared.LocalHostPort); }, 3000))
      return false;
    return WaitFor([&] { return link.Connected(); }, 10000);
  }
  // One five-minute cycle, with the executor driven so that time-outs pass quickly.
  bool Cycle() {
    station.calls.clear();
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
    link.FiveMinuteTick();
    return WaitFor([&] { return station.calls.contains("SaveCycle"); }, 20000,
                   [&] { link.ExecutorTick(); });
  }
  int Sent(const QString& command) const { return modem->requests.count(command); }

  std::unique_ptr<ScriptedModem> modem = std::make_unique<ScriptedModem>();
};

const QString kF2of4A07 = "F2 12 34 56 78 4A 07 65";
const QString kF5of4A07 = "F5 12 34 56 78 4A 07 68";
const QString kF2of2000 = "F2 12 34 56 78 20 00 65";

struct HostileCase {
  const char* name;
  Way way;
};
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class StrayAnswers : public HostileLink, public ::testing::WithParamInterface<HostileCase> {};

// A late answer to the previous command and an answer of another modem come before the right
// one: both are set aside, the right one is taken, and nothing is sent twice.
TEST_P(StrayAnswers, AreSetAsideWithoutCostingATry) {
  modem->reply = [](const QByteArray& r) {
    const QString command = StrToHexStr(r.mid(3));
    if (command == kF5of4A07)
      return QList<QByteArray>{GoodAnswer(HexTextToBytes("51 5A 00 " + kF2of4A07)), GoodAnswer(r)};
    if (command == kF2of2000)
      return QList<QByteArray>{
          Net(StatusAnswer("2000", 0, {500, 400, 100, 920, 60}, true, "87654321")),
          GoodAnswer(r, 310)};
    return QList<QByteArray>{GoodAnswer(r)};
  };
  ASSERT_TRUE(Connect(GetParam().way));
  ASSERT_TRUE(Cycle());
  for (const QString& c : modem->requests.filter(QRegularExpression("^F[25]")))
    EXPECT_EQ(Sent(c), 1) << c.toStdString();
  EXPECT_EQ(shared.slot(2).DcVoltage, 310 * 1000);  // 0.1 V per code, x10000
  EXPECT_EQ(shared.slot(1).InverterStatus, StatusOn);
  EXPECT_GT(shared.slot(1).KwhFive, 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, StrayAnswers,
                         ::testing::Values(HostileCase{"Udp", Way::Udp},
                                           HostileCase{"StationTcpClient", Way::StationTcpClient},
                                           HostileCase{"StationTcpServer", Way::StationTcpServer}),
                         [](const auto& info) { return std::string(info.param.name); });

// UDP answers count only from the modem's address and port: a forger on another port of the
// same host reaches nothing, and our own request sent back to us is no answer.
TEST_F(HostileLink, UdpTakesAnswersOnlyFromTheModemsPortAndNeverItsOwn) {
  QUdpSocket forger;
  ASSERT_TRUE(forger.bind(QHostAddress::LocalHost, 0));
  modem->reply = [&](const QByteArray& r) {
    const QString command = StrToHexStr(r.mid(3));
    if (command == kF2of2000)
      forger.writeDatagram(GoodAnswer(r, 400), QHostAddress::LocalHost, shared.LocalHostPort);
    // The modem's own datagrams of 64 KB: set aside, and shown only in part.
    QList<QByteArray> out(8, QByteArray(65000, 'Z'));
    out << GoodAnswer(r);
    return out;
  };
  ASSERT_TRUE(Connect(Way::Udp));
  link.SetShowCom(true);
  ASSERT_TRUE(Cycle());
  EXPECT_EQ(shared.slot(2).DcVoltage, 300 * 1000);
  EXPECT_EQ(Sent(kF2of2000), 1);
  EXPECT_LT(station.debug.join(QString()).size(), 20000);
  EXPECT_TRUE(station.debug.join(QString()).contains("...(65000 bytes)"));

  // Pointed at itself (modem port = local port, nothing behind it): the test fails.
  link.DisConnect();
  shared.HostPort = shared.LocalHostPort = SimProcess::FreeUdpPort();
  link.ConnectAndTest();
  for (int i = 0; i < 3 * 300 + 10 && link.Testing(); ++i) {
    QCoreApplication::processEvents();
    link.TestTick();
  }
  EXPECT_FALSE(link.Connected());
}

// On the TCP server a blank frame in place of an answer is dropped and the reader reads on;
// the resend gets its answer and the cycle records every inverter.
TEST_F(HostileLink, TcpServerReadsOnAfterABlankFrame) {
  bool blanked = false;
  modem->reply = [&](const QByteArray& r) {
    if (!blanked && StrToHexStr(r.mid(3)) == kF2of4A07) {
      blanked = true;
      return QList<QByteArray>{QByteArray(29, '\0')};
    }
    return QList<QByteArray>{GoodAnswer(r)};
  };
  ASSERT_TRUE(Connect(Way::StationTcpServer));
  ASSERT_TRUE(Cycle());
  EXPECT_EQ(Sent(kF2of4A07), 2);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(shared.slot(n).InverterStatus, StatusOn) << n;
}

// A flood of connections from the modem's host keeps one open, the newest; the modem's own
// last connection works.
TEST_F(HostileLink, TcpServerKeepsOneModemConnection) {
  modem->Start(Way::StationTcpServer, shared);
  link.ConnectAndTest();
  std::vector<std::unique_ptr<QTcpSocket>> flood;
  for (int i = 0; i < 200; ++i) {
    flood.push_back(std::make_unique<QTcpSocket>());
    flood.back()->connectToHost(QHostAddress::LocalHost, shared.LocalHostPort);
    QCoreApplication::processEvents();
  }
  const auto open = [&] {
    return std::count_if(flood.begin(), flood.end(), [](const auto& s) {
      return s->state() == QAbstractSocket::ConnectedState;
    });
  };
  ASSERT_TRUE(WaitFor([&] { return open() <= 1; }, 5000)) << open();
  ASSERT_TRUE(modem->Dial(shared.LocalHostPort));
  ASSERT_TRUE(WaitFor([&] { return link.Connected(); }, 10000));
  ASSERT_TRUE(Cycle());
  EXPECT_EQ(shared.slot(3).InverterStatus, StatusOn);
}

// Without a module search (the headless station) a TCP client that has used up its
// reconnects goes on trying, and is back once the modem is.
TEST_F(HostileLink, HeadlessTcpClientKeepsTryingAfterItsReconnects) {
  ASSERT_TRUE(Connect(Way::StationTcpClient));
  link.Lifecycle().reconnectIntervalMs = 1;
  link.Lifecycle().retryIntervalMs = 50;
  const quint16 port = shared.HostPort;
  modem.reset();  // the modem host goes away
  ASSERT_TRUE(WaitFor([&] { return link.ModemLost(); }, 5000));
  ASSERT_TRUE(WaitFor([&] { return !link.ModemLost() && !link.Connected(); }, 60000));
  EXPECT_TRUE(link.Lifecycle().RetryPending());

  QTcpServer back;
  ASSERT_TRUE(back.listen(QHostAddress::LocalHost, port));
  QObject::connect(&back, &QTcpServer::newConnection, [&] {
    QTcpSocket* s = back.nextPendingConnection();
    QObject::connect(s, &QTcpSocket::readyRead, [s] {
      const QByteArray r = s->readAll();
      s->write(GoodAnswer(r.left(11)));
    });
  });
  EXPECT_TRUE(WaitFor([&] { return link.Connected(); }, 10000));
}

// A modem on a pty that writes its answers byte by byte at 9600 baud (1.04 ms a byte), from
// its own thread, as a real line delivers them.
class PacedSerialModem {
 public:
  std::function<QByteArray(const QByteArray& request)> reply;
  std::atomic<int> requests{0};

  bool Open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    path_ = QString::fromLocal8Bit(ptsname(master_));
    thread_ = std::thread([this] { run(); });
    return true;
  }
  ~PacedSerialModem() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
  }
  QString Path() const { return path_; }

 private:
  void run() {
    QByteArray pending;
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[64];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      pending.append(buffer, static_cast<int>(n));
      while (pending.size() >= 8) {
        const QByteArray request = pending.left(8);
        pending.remove(0, 8);
        ++requests;
        const QByteArray answer = reply(request);
        for (char c : answer) {
          [[maybe_unused]] const ssize_t w = ::write(master_, &c, 1);
          const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(1042);
          while (std::chrono::steady_clock::now() < until) {
          }
        }
      }
    }
  }
  int master_ = -1;
  QString path_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// An answer with one byte too many, arriving at line speed, is one chunk too long: rejected
// and the command sent again, exactly as when the same bytes come in one read.
TEST_F(HostileLink, SerialAnswerWithAByteTooManyIsRejectedAtLineSpeed) {
  PacedSerialModem modem;
  std::atomic<bool> padded{false};
  modem.reply = [&](const QByteArray& request) {
    const Command command(request);
    if (command.Code() == kCodeTest) return request;
    const QString id = command.Inverter();
    if (command.Code() == kCodeChartData)
      return HexTextToBytes(
          ChartAnswer(id, 0, {{{100, 920}, {100, 920}, {100, 920}, {100, 920}, {100, 920}}}));
    QByteArray answer = HexTextToBytes(StatusAnswer(id, 0, {500, 300, 100, 920, 60}));
    if (id == "2000" && !padded.exchange(true)) answer += '\x55';
    return answer;
  };
  ASSERT_TRUE(modem.Open());
  shared.iProtocol = ProtoSerial;
  shared.ModemPort = modem.Path();
  link.ConnectAndTest();
  ASSERT_TRUE(WaitFor([&] { return link.Connected(); }, 10000));
  ASSERT_TRUE(Cycle());
  EXPECT_EQ(modem.requests.load(), 1 + 6 + 1);  // the test, the cycle, one resend
  EXPECT_EQ(shared.slot(2).DcVoltage, 300 * 1000);
  EXPECT_EQ(shared.slot(2).InverterStatus, StatusOn);
}

// A modem host whose accept queue is full never takes the connection: the connect goes on while
// the event loop runs, and ends after its time-out as a failed open, retried later.
TEST_F(HostileLink, TcpClientConnectNobodyTakesDoesNotHoldTheStation) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::listen(listener, 0), 0);  // room for one connection, never accepted
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const quint16 port = ntohs(address.sin_port);
  QTcpSocket filler;
  filler.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(filler.waitForConnected(2000));

  shared.iProtocol = ProtoTcpClient;
  shared.HostPort = port;
  link.Lifecycle().retryIntervalMs = 60000;
  link.ConnectAndTest();
  EXPECT_FALSE(link.Testing());
  EXPECT_FALSE(link.Lifecycle().RetryPending());  // not failed yet: still connecting
  bool tickedWhileConnecting = false;
  QTimer::singleShot(50, [&] { tickedWhileConnecting = !link.Lifecycle().RetryPending(); });
  ASSERT_TRUE(WaitFor([&] { return link.Lifecycle().RetryPending(); }, 5000));
  EXPECT_TRUE(tickedWhileConnecting);
  EXPECT_FALSE(link.Connected());
  EXPECT_EQ(station.statusTexts().filter(LangText(shared, Txt::BadHost)).size(), 1);
  EXPECT_TRUE(station.boxes.isEmpty());  // the start-up connect fails quietly
  link.DisConnect();
  ::close(listener);
}

}  // namespace
