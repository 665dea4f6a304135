// The UDP transport against a modem socket on loopback: answers reach the link one event-loop
// pass at a time, however fast the modem answers.

#include "LinkTestSupport.h"
#include "link/UdpTransport.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <vector>

namespace qzm {
namespace {

// Counts the socket notifications the event loop hands out.
struct SocketPasses : QObject {
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::SockAct) ++count;
    return false;
  }
};

// A transport open towards a modem socket, both on loopback.
class UdpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureApp();
    ASSERT_TRUE(modem.bind(QHostAddress::LocalHost, SimProcess::FreeUdpPort()));
    settings.hostIp = QStringLiteral("127.0.0.1");
    settings.hostPort = modem.localPort();
    settings.localPort = SimProcess::FreeUdpPort();
    ASSERT_TRUE(transport.Open(settings));
  }
  void Answer(const QByteArray& bytes) {
    modem.writeDatagram(bytes, QHostAddress::LocalHost, settings.localPort);
  }
  // Lets events run until n answers were handed over or a while has passed.
  void RunUntilHandled(std::size_t n, int ms) {
    QElapsedTimer t;
    t.start();
    while (handled.size() < n && t.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  QUdpSocket modem;
  TransportSettings settings;
  UdpTransport transport;
  std::vector<int> handled;  // for each answer handed over, the notification it came in
};

// Each answer makes the link send the next request. A modem that answers while the last
// answer is still being handled must not keep the transport reading on inside the same
// notification: over a whole poll cycle that would hold every other event of the window up.
TEST_F(UdpTransportTest, AnAnswerThatComesWhileOneIsHandledWaitsForTheNextPass) {
  SocketPasses passes;
  QCoreApplication::instance()->installEventFilter(&passes);
  QObject::connect(&transport, &Transport::received, [&](const QByteArray&) {
    handled.push_back(passes.count);
    if (handled.size() > 1) return;
    Answer("second answer");  // there before this one is done with
    QThread::msleep(50);
  });
  Answer("first answer");
  RunUntilHandled(2, 5000);
  QCoreApplication::instance()->removeEventFilter(&passes);

  ASSERT_EQ(handled.size(), 2u);
  EXPECT_GT(handled[1], handled[0]);
}

// Answers that were waiting together are not handed over once the link closed the transport
// while handling the first of them (a disconnect, or a reopen with other settings).
TEST_F(UdpTransportTest, ClosingWhileHandlingAnAnswerDropsTheOthersWaiting) {
  QObject::connect(&transport, &Transport::received, [&](const QByteArray&) {
    handled.push_back(0);
    transport.Close();
    ASSERT_TRUE(transport.Open(settings));
  });
  Answer("first answer");
  Answer("second answer");
  QThread::msleep(50);  // both wait in the socket
  RunUntilHandled(2, 500);

  EXPECT_EQ(handled.size(), 1u);
}

}  // namespace
}  // namespace qzm
