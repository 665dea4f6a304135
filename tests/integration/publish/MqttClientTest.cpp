// The broker connection against a real mosquitto: a client that waits longer each time for a
// broker that is away, a refused login, TLS checked against the given authority with the
// reason of a failure named, and a broker that does not answer holding nothing up.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "PublisherFixture.h"

namespace qzm::test {
namespace {

TEST_F(Publisher, ClientWaitsLongerEachTimeUntilTheBrokerComes) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  broker.Stop();
  MqttClient client(settings, "backoff-test", kBase + "status", "offline");
  QList<int> delays;
  QObject::connect(&client, &MqttClient::connectionFailed,
                   [&](const QString&, int retryInMs) { delays << retryInMs; });
  client.Start();
  ASSERT_TRUE(probe.WaitFor([&] { return delays.size() >= 2; }, 8000));
  EXPECT_EQ(delays.mid(0, 2), (QList<int>{1000, 2000}));
  ASSERT_TRUE(broker.Start());
  EXPECT_TRUE(probe.WaitFor([&] { return client.IsConnected(); }, 10000));
  EXPECT_EQ(client.RetryDelayMs(), MqttClient::kFirstRetryMs);
}

TEST(PublisherLogin, AWrongPasswordIsRefusedAndRetried) {
  EnsureApp();
  MqttBroker broker(QStringLiteral("station"), QStringLiteral("right-one"));
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  MqttSettings settings;
  settings.host = "127.0.0.1";
  settings.port = broker.Port();
  settings.user = "station";
  settings.password = "wrong-one";
  MqttClient client(settings, "login-test", "qzm/login/status", "offline");
  QStringList reasons;
  QObject::connect(&client, &MqttClient::connectionFailed,
                   [&](const QString& reason, int) { reasons << reason; });
  client.Start();
  MqttProbe idle(broker.Port(), "station", "right-one");
  ASSERT_TRUE(idle.WaitFor([&] { return !reasons.isEmpty(); }));
  EXPECT_TRUE(reasons.first().contains("not authorised", Qt::CaseInsensitive))
      << reasons.first().toStdString();
  EXPECT_FALSE(reasons.first().contains("wrong-one"));
  EXPECT_FALSE(client.IsConnected());
}

// A broker certificate for `name` (a subjectAltName such as "DNS:broker.example"), signed by
// the authority MakeTestCertificates left in `caDir`, as server.crt and server.key in `dir`.
bool SignFor(const QString& caDir, const QString& dir, const QString& name, QString* error) {
  QFile ext(dir + QStringLiteral("/server.ext"));
  if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=" + name.toUtf8() + "\n") < 0) {
    *error = QStringLiteral("cannot write server.ext");
    return false;
  }
  ext.close();
  const QList<QStringList> steps = {
      {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
       "server.key", "-out", "server.csr", "-subj", "/CN=" + name.section(':', 1)},
      {"x509", "-req", "-in", "server.csr", "-CA", caDir + "/ca.crt", "-CAkey", caDir + "/ca.key",
       "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "server.ext"},
  };
  for (const QStringList& args : steps) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
      *error = QStringLiteral("openssl %1: %2").arg(args.join(' '), p.readAllStandardError());
      return false;
    }
  }
  return true;
}

// Each failure says why, by name: the operator can tell a wrong CA file from a certificate
// made out to another name.
TEST(PublisherTls, TheBrokerIsCheckedAgainstTheGivenAuthorityAndAFailureNamed) {
  EnsureApp();
  QTemporaryDir certificates, stranger, elsewhere;
  QString error;
  ASSERT_TRUE(MakeTestCertificates(certificates.path(), &error)) << error.toStdString();
  ASSERT_TRUE(MakeTestCertificates(stranger.path(), &error)) << error.toStdString();
  ASSERT_TRUE(SignFor(certificates.path(), elsewhere.path(), "DNS:broker.example", &error))
      << error.toStdString();
  MqttBroker broker(QStringLiteral("station"), QStringLiteral("tls-pw"), certificates.path());
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  MqttBroker misnamed(QStringLiteral("station"), QStringLiteral("tls-pw"), elsewhere.path());
  ASSERT_TRUE(misnamed.IsReady()) << misnamed.Error().toStdString();
  const QString missing = certificates.filePath("no-such-ca.crt");

  const struct Case {
    const char* what;
    const MqttBroker& at;
    QString caFile;
    bool tls;
    bool connects;
    QString reason;  // in the failure's reason; empty: not looked at
  } cases[] = {
      {"the authority that signed it", broker, certificates.filePath("ca.crt"), true, true, {}},
      {"another authority", broker, stranger.filePath("ca.crt"), true, false,
       QStringLiteral("certificate is not trusted")},
      {"made out to another name", misnamed, certificates.filePath("ca.crt"), true, false,
       QStringLiteral("name mismatch")},
      {"the CA file missing", broker, missing, true, false,
       QStringLiteral("the CA file %1 does not exist").arg(missing)},
      {"no TLS at a TLS broker", broker, {}, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MqttSettings settings;
    settings.host = "127.0.0.1";
    settings.port = c.at.Port();
    settings.user = "station";
    settings.password = "tls-pw";
    settings.tls = c.tls;
    settings.caFile = c.caFile;
    MqttClient client(settings, "tls-test", "qzm/tls/status", "offline");
    QStringList reasons;
    QObject::connect(&client, &MqttClient::connectionFailed,
                     [&](const QString& reason, int) { reasons << reason; });
    client.Start();
    EXPECT_TRUE(RunEventsUntil([&] { return client.IsConnected() || !reasons.isEmpty(); }));
    EXPECT_EQ(client.IsConnected(), c.connects) << reasons.join(' ').toStdString();
    if (!c.reason.isEmpty()) {
      ASSERT_FALSE(reasons.isEmpty());
      EXPECT_TRUE(reasons.first().contains(c.reason)) << reasons.first().toStdString();
      EXPECT_FALSE(reasons.first().contains("tls-pw"));
    }
  }
}

TEST(PublisherConnect, ABrokerThatDoesNotAnswerHoldsNothingUp) {
  EnsureApp();
  // A listener that never accepts, its queue full: further connects wait for an answer that
  // does not come, as with a broker behind a dead route.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(s);
  }

  MqttSettings settings;
  settings.host = "localhost";  // looked up by name first
  settings.port = ntohs(address.sin_port);
  MqttClient client(settings, "stall-test", "qzm/stall/status", "offline");
  int failures = 0;
  QObject::connect(&client, &MqttClient::connectionFailed, [&] { ++failures; });
  QElapsedTimer clock;
  clock.start();
  client.Start();
  // The event loop keeps its pace: a 20 ms timer ticks on while the connect hangs.
  int ticks = 0;
  qint64 longestGap = 0, last = clock.elapsed();
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    longestGap = std::max(longestGap, clock.elapsed() - last);
    last = clock.elapsed();
  });
  timer.start(20);
  RunEvents(1500);
  EXPECT_LT(clock.elapsed() - 1500, 500) << "Start() held the caller";
  EXPECT_GT(ticks, 30);
  EXPECT_LT(longestGap, 500);
  EXPECT_FALSE(client.IsConnected());
  EXPECT_EQ(failures, 0) << "the connect did not wait: the test shows nothing";
  for (int s : fillers) close(s);
  close(listener);
}

}  // namespace
}  // namespace qzm::test
