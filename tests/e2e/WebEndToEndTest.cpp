// The web page of the real station binary while it polls the simulator: every path of the
// API and its errors, the values against the history the station wrote, the login with its
// delay over HTTPS, the live updates' token, the refusal to serve a LAN address without a login,
// and the page in a real browser.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <memory>

#include "StationProcess.h"
#include "core/ConfigFile.h"
#include "storage/EmbeddedEngine.h"
#include "support/ChildProcess.h"
#include "support/DatabaseProbe.h"
#include "support/QtPrinters.h"
#include "support/SimProcess.h"

namespace qzm::test {
namespace {

const QString kModem = QStringLiteral("12345678");
// Written in capitals, as the API returns them; the list of answers is looked up by these strings.
const QStringList kInverters = {QStringLiteral("2001"), QStringLiteral("4A02"),
                                QStringLiteral("D404")};
// 25 s before the 10:05 cycle, which leaves the station time to start and connect before it.
const QString kFakeStart = QStringLiteral("2026-06-15 10:04:35");
// Long enough before the 10:05 cycle for a browser to start and load the page on a busy
// machine, so it sees the cycle come.
const QString kBrowserStart = QStringLiteral("2026-06-15 10:04:15");
// This text hangs on the constants above: the cycle on the start times, the 3 on the number of
// inverters. Change them together.
const QString kCycleDone = QStringLiteral("Cycle 10:05: 3 of 3 inverters answered");

// One HTTP answer. A request that got no HTTP status leaves status at 0, and a body that is not
// JSON of the wanted kind gives an empty object or array, so the checks fail on values.
struct Answer {
  int status = 0;
  QByteArray body;
  QByteArray type;
  qint64 ms = 0;
  QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
  QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
};

// Makes the asynchronous client synchronous by running a local event loop until the reply has
// finished. The login is plain "user:password" and is encoded here; an empty one sends no
// Authorization header at all.
Answer Get(QNetworkAccessManager& net, const QString& url, const QByteArray& login = {},
           const QByteArray& method = "GET") {
  QNetworkRequest request{QUrl(url)};
  if (!login.isEmpty()) request.setRawHeader("Authorization", "Basic " + login.toBase64());
  QElapsedTimer timer;
  timer.start();
  // The custom request serves GET as well, so other methods take the same path; none of them
  // carries a body.
  QNetworkReply* reply = net.sendCustomRequest(request, method);
  // The test's own certificate.
  QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A server that stays silent ends the wait after 15 s. The loop is the timer's context object,
  // so a timer still pending when the loop goes out of scope does nothing.
  QTimer::singleShot(15000, &loop, &QEventLoop::quit);
  loop.exec();
  Answer a;
  a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  a.body = reply->readAll();
  a.type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  a.ms = timer.elapsed();
  reply->deleteLater();
  return a;
}

// Port 0 lets the system choose a free port. The probe closes on return, which frees the port for
// the station to listen on.
quint16 FreeTcpPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// Gives each test its own home, temporary folder, simulator and web port. The station is not
// started here, because a test may first change the web settings.
class WebEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PrepareEmbeddedEngine();
    // The HTTP client needs an event loop.
    static int argc = 1;
    // QCoreApplication keeps referring to argc and argv, so they must live as long as it does.
    static char name[] = "test_web_e2e";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) static QCoreApplication app(argc, argv);
  }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    home_ = dir_.filePath(QStringLiteral("home"));
    tmp_ = dir_.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp_));
    // The builder runs twice: this run makes the home that the simulator is started on, and the
    // later one sets up the plant that talks to that simulator.
    MakeInstallation({});
    const quint16 simPort = SimProcess::FreeUdpPort();
    const quint16 stationPort = SimProcess::FreeUdpPort();
    // The ports cross over: the simulator listens on the station's host port and replies to the
    // station's local port.
    sim_ = std::make_unique<SimProcess>(
        QStringList{"--home", home_, "--modem-id", kModem, "--inverters", "2001,4A02:3,D404:9",
                    "--sun-time", "12:00", "--transport", "udp", "--listen-port",
                    QString::number(simPort), "--reply-port", QString::number(stationPort)});
    ASSERT_TRUE(sim_->IsReady()) << sim_->Error().toStdString();
    MakeInstallation({"--modem-id", kModem, "--hours", "1-24", "--inverters",
                      kInverters.join(QLatin1Char(',')), "--protocol", "udp", "--host-ip",
                      "127.0.0.1", "--host-port", QString::number(simPort), "--local-port",
                      QString::number(stationPort), "--no-patrol"});
    port_ = FreeTcpPort();
    // StationProcess writes port 0 into a configuration that has no web port, so this setting is
    // what keeps the page on.
    SetWeb({{"Port", QString::number(port_)}});
    base_ = QStringLiteral("http://127.0.0.1:%1").arg(port_);
  }

  void MakeInstallation(const QStringList& plant) {
    QProcess mk;
    mk.start(QStringLiteral(MKINSTALL_PATH), QStringList{home_} + plant);
    ASSERT_TRUE(mk.waitForFinished(120000));
    ASSERT_EQ(mk.exitCode(), 0) << mk.readAllStandardError().toStdString();
  }

  // Keys are given without their section: "Port" is stored as Web/Port. The tests call this before
  // they start the station that is to use the values.
  void SetWeb(const QList<std::pair<const char*, QString>>& values) {
    ConfigFile cfg(QDir(home_).filePath(QStringLiteral("qzmsys.cfg")));
    for (const auto& [key, value] : values) cfg.Set(QStringLiteral("Web/") + key, value);
    QString error;
    ASSERT_TRUE(cfg.Save(&error)) << error.toStdString();
  }

  // If an ASSERT leaves the test early, the pointer's destructor ends the station.
  std::unique_ptr<StationProcess> StartStation(const QString& fakeStart = kFakeStart) {
    auto station = std::make_unique<StationProcess>(home_, tmp_, fakeStart);
    EXPECT_TRUE(station->Started());
    return station;
  }

  // Reads the year file directly, not through the station; the callers end the station first. The
  // faked start times lie in 2026, hence the fixed file name.
  std::vector<QVariantList> Rows(const QString& sql) {
    return QueryRows(QDir(home_).absoluteFilePath(QStringLiteral("Data/2026.fdb")), sql);
  }

  // Declared before sim_, so the simulator is gone before the folder it was started on is removed.
  QTemporaryDir dir_;
  QString home_;
  QString tmp_;
  quint16 port_ = 0;
  QString base_;
  std::unique_ptr<SimProcess> sim_;
};

TEST_F(WebEndToEnd, ApiGivesWhatTheHistoryHoldsAndNamesBadInput) {
  auto station = StartStation();
  ASSERT_TRUE(station->WaitForLine(kCycleDone, 60000)) << station->Lines().join('\n').toStdString();
  // The short time-out is enough: WaitForLine searches from the first line, so a line logged
  // before the cycle ended is found at once.
  ASSERT_TRUE(station->WaitForLine(QStringLiteral("Web page at http://127.0.0.1:"), 1000));
  QNetworkAccessManager net;
  // The cycle is in the history once nothing waits.
  Answer plant;
  // Up to 50 tries with 100 ms between them, about 5 s plus the requests. When they run out, the
  // last answer goes to the checks below and fails there.
  for (int i = 0; i < 50; ++i) {
    plant = Get(net, base_ + "/api/plant");
    if (plant.object()["recording_waiting"].toInt() == 0 && !plant.object()["last_cycle"].isNull())
      break;
    QThread::msleep(100);
  }
  ASSERT_EQ(plant.status, 200);
  EXPECT_EQ(plant.type, "application/json");
  const QJsonObject p = plant.object();
  EXPECT_EQ(p["modem_id"].toString(), kModem);
  EXPECT_EQ(p["modem"].toString(), "connected");
  EXPECT_EQ(p["recording"].toString(), "ok");
  EXPECT_EQ(p["inverters"].toInt(), 3);
  EXPECT_EQ(p["answering"].toInt(), 3);
  // The first 16 characters end at the minute, so the seconds do not matter.
  EXPECT_EQ(p["last_cycle"].toString().left(16), "2026-06-15T10:05");
  // These periods all contain today, so none of them may be smaller than today's energy.
  for (const char* key : {"energy_month_kwh", "energy_year_kwh", "energy_total_kwh"})
    EXPECT_GE(p[key].toDouble(), p["energy_today_kwh"].toDouble()) << key;

  const Answer list = Get(net, base_ + "/api/inverters");
  ASSERT_EQ(list.status, 200);
  // Kept beyond this block: the same values are compared with the database after the station has
  // ended.
  QHash<QString, QJsonObject> byId;
  for (const QJsonValue& v : list.array()) byId.insert(v["id"].toString(), v.toObject());
  ASSERT_EQ(byId.keys().size(), 3);
  for (const QString& id : kInverters) {
    // The id is asked for in lower case, "4a02" for 4A02, and must still be found. The whole
    // object is compared, so the single answer and the list must agree in every field.
    const Answer one = Get(net, base_ + "/api/inverters/" + id.toLower());
    EXPECT_EQ(one.status, 200) << id.toStdString();
    EXPECT_EQ(one.object(), byId.value(id)) << id.toStdString();
    for (const char* key : {"model", "state", "available", "power_w", "energy_today_kwh",
                            "energy_total_kwh", "dc_voltage_v", "dc_current_a", "ac_voltage_v",
                            "ac_current_a", "temperature_c", "limit_pct"})
      EXPECT_TRUE(byId.value(id).contains(QLatin1String(key))) << key;
  }

  // The cycle the plant's answer names is in the history.
  const Answer day = Get(net, base_ + "/api/history/day?date=2026-06-15");
  ASSERT_EQ(day.status, 200);
  const QJsonArray points = day.object()["points"].toArray();
  // The station started at 10:04:35 with an empty history, so the 10:05 cycle is the only point.
  ASSERT_EQ(points.size(), 1);
  EXPECT_EQ(points[0]["time"].toString(), "10:05");
  const Answer inverterDay = Get(net, base_ + "/api/history/day?date=2026-06-15&id=4A02");
  ASSERT_EQ(inverterDay.status, 200);
  const Answer voltage =
      Get(net, base_ + "/api/history/day?date=2026-06-15&id=4A02&measure=dc_voltage");
  ASSERT_EQ(voltage.status, 200);
  const Answer month = Get(net, base_ + "/api/history/month?month=2026-06&id=D404");
  ASSERT_EQ(month.status, 200);
  // June has 30 days and each has its entry, though only one of them has data.
  EXPECT_EQ(month.object()["days"].toArray().size(), 30);
  const Answer energy = Get(net, base_ + "/api/energy?period=2026-06");
  ASSERT_EQ(energy.status, 200);
  EXPECT_EQ(energy.object()["rows"].toArray().size(), 3);
  const Answer csv = Get(net, base_ + "/api/energy.csv?period=2026");
  EXPECT_EQ(csv.status, 200);
  // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
  EXPECT_TRUE(csv.body.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(csv.body.contains("4A02"));
  const Answer xls = Get(net, base_ + "/api/energy.xls?period=all");
  EXPECT_EQ(xls.status, 200);
  EXPECT_TRUE(xls.body.startsWith("\xD0\xCF\x11\xE0"));  // the compound file's signature
  const Answer metrics = Get(net, base_ + "/metrics");
  EXPECT_EQ(metrics.status, 200);
  EXPECT_TRUE(metrics.type.startsWith("text/plain; version=0.0.4"));
  // The newline in front ties the match to the start of a line, so a mention of the name in a
  // comment line of the metrics does not count.
  EXPECT_TRUE(metrics.body.contains("\nqzm_inverter_power_watts{inverter=\"2001\"} "));
  EXPECT_TRUE(metrics.body.contains("\nqzm_modem_up 1\n"));
  // The health the station judged: every inverter with its class and the reason in words.
  Answer health;
  // The judgement may come later than the cycle, so this waits about 10 s for it: 100 tries, 100
  // ms apart.
  for (int i = 0; i < 100; ++i) {
    health = Get(net, base_ + "/api/health?lang=1");
    if (health.object()["judged"].toBool()) break;
    QThread::msleep(100);
  }
  ASSERT_EQ(health.status, 200);
  EXPECT_EQ(health.object()["online"].toInt(), 3);
  const QJsonArray judged = health.object()["inverters"].toArray();
  EXPECT_EQ(judged.size(), 3);
  for (const QJsonValue& v : judged) {
    EXPECT_TRUE(kInverters.contains(v["id"].toString()));
    EXPECT_TRUE(QStringList({"ok", "low", "dead", "intermittent", "unknown"})
                    .contains(v["class"].toString()));
    EXPECT_FALSE(v["reason"].toString().isEmpty());
  }
  for (const char* page : {"/", "/app.js", "/style.css", "/chart.js", "/api/texts?lang=3"})
    EXPECT_EQ(Get(net, base_ + page).status, 200) << page;

  // Bad input: the status and the parameter named.
  const struct Bad {
    const char* path;
    int status;
    // Empty where no parameter is to blame; a missing "parameter" field also reads as an empty
    // string and matches.
    const char* parameter;
  } bad[] = {
      {"/nothing", 404, ""},
      {"/api/inverters/FFFF", 404, ""},
      {"/api/history/day", 400, "date"},
      {"/api/history/day?date=2026-02-30", 400, "date"},
      {"/api/history/day?date=2026-6-15", 400, "date"},
      {"/api/history/day?date=2026-06-15&id=9999", 400, "id"},
      {"/api/history/day?date=2026-06-15&id=2001&measure=rain", 400, "measure"},
      {"/api/history/day?date=2026-06-15&measure=dc_voltage", 400, "measure"},
      {"/api/history/month?month=2026-13", 400, "month"},
      {"/api/history/month?month=2026-06&id=", 400, "id"},
      {"/api/energy?period=26", 400, "period"},
      {"/api/energy.csv?period=1999", 400, "period"},
      {"/api/texts?lang=9", 400, "lang"},
      {"/api/health?lang=x", 400, "lang"},
  };
  // The cases differ in kind: 2026-02-30 is well formed but no real day, 2026-6-15 lacks a digit,
  // and dc_voltage is a valid measure that is refused when no inverter is named.
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.path);
    const Answer a = Get(net, base_ + QLatin1String(b.path));
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.type, "application/json");
    EXPECT_EQ(a.object()["parameter"].toString(), QString::fromLatin1(b.parameter));
    EXPECT_FALSE(a.object()["error"].toString().isEmpty());
  }
  // Read-only: no other method, no body; headers bounded.
  for (const char* method : {"POST", "PUT", "DELETE", "PATCH"})
    EXPECT_EQ(Get(net, base_ + "/api/plant", {}, method).status, 405) << method;
  {
    QNetworkRequest big{QUrl(base_ + "/api/plant")};
    // 9000 bytes in one header go over the station's bound, which it answers with 431, the status
    // for header fields that are too large.
    big.setRawHeader("X-Filler", QByteArray(9000, 'x'));
    QNetworkReply* reply = net.get(big);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 431);
    reply->deleteLater();
  }
  // One client holds a bounded number of connections: the rest are closed at once.
  net.clearConnectionCache();
  // Connections the client kept open count towards the limit tested next. The pause lets the
  // station see them close; otherwise more than the expected 8 would be turned away.
  QThread::msleep(300);
  {
    // The sockets are held here so that all 24 are open together; one destroyed early would free
    // its place for the next.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    int closed = 0;
    for (int i = 0; i < 24; ++i) {
      auto s = std::make_unique<QTcpSocket>();
      s->connectToHost(QHostAddress::LocalHost, port_);
      ASSERT_TRUE(s->waitForConnected(2000));
      sockets.push_back(std::move(s));
    }
    // The wait fails for both kinds of socket, as nothing is sent on either. The state tells them
    // apart: one that was kept is still connected after 300 ms, one that was refused is not.
    for (auto& s : sockets)
      if (!s->waitForReadyRead(300) && s->state() != QAbstractSocket::ConnectedState) ++closed;
    // 16 connections are kept for one client, so 8 of the 24 are closed.
    EXPECT_EQ(closed, 24 - 16);
  }

  ASSERT_TRUE(station->Terminate());
  // The values are the history's, with the window's rounding.
  const auto history =
      Rows(QStringLiteral("SELECT MIID, MIPOWERFIVE, MIPOWERVDC FROM DETAILHISTORY"));
  ASSERT_EQ(history.size(), 3u);
  for (const QVariantList& row : history) {
    const QString id = row[0].toString().trimmed();
    SCOPED_TRACE(id.toStdString());
    const QJsonObject x = byId.value(id);
    EXPECT_GT(row[1].toDouble(), 0);
    // Half a unit of the second decimal: a stored 123.456 shown as 123.46 is off by 0.004 and
    // passes.
    EXPECT_NEAR(x["power_w"].toDouble(), row[1].toDouble(), 0.005);
    EXPECT_NEAR(x["dc_voltage_v"].toDouble(), row[2].toDouble(), 0.005);
  }
  // One cycle gives one row of plant totals.
  const auto total = Rows(QStringLiteral("SELECT MIPOWERFIVE, MIPOWERKWHFIVE FROM TOTALPOWER"));
  ASSERT_EQ(total.size(), 1u);
  EXPECT_NEAR(p["power_w"].toDouble(), total[0][0].toDouble(), 0.005);
  EXPECT_NEAR(points[0]["power_w"].toDouble(), total[0][0].toDouble(), 0.005);
  EXPECT_GT(total[0][1].toDouble(), 0);
  // Energy is compared to four decimals, so the tolerance is half a unit of the fourth.
  EXPECT_NEAR(points[0]["energy_kwh"].toDouble(), total[0][1].toDouble(), 0.00005);
}

TEST_F(WebEndToEnd, LoginIsAskedForDelayedWhenWrongAndNeededBeyondLoopback) {
  // Beyond loopback without a login: not served, and said.
  SetWeb({{"Bind", "0.0.0.0"}});
  {
    // The block ends this station before the configuration is changed for the next one.
    auto station = StartStation();
    ASSERT_TRUE(
        station->WaitForLine(QStringLiteral("The web page is not served on 0.0.0.0"), 30000))
        << station->Lines().join('\n').toStdString();
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port_);
    // The log line alone is not enough: nothing may listen on the port, not even for a loopback
    // client.
    EXPECT_FALSE(probe.waitForConnected(1000));
    ASSERT_TRUE(station->Terminate());
  }

  // The login as the command line stores it: a hash, never the password.
  QProcess set;
  set.start(QStringLiteral(QZMSTATION_PATH), {"--home", home_, "--web-password", "op"});
  ASSERT_TRUE(set.waitForStarted());
  // The password goes in twice, once to set it and once to repeat it; closing the channel then
  // marks the end of the input.
  set.write("Geheim-123\nGeheim-123\n");
  set.closeWriteChannel();
  ASSERT_TRUE(set.waitForFinished(30000));
  ASSERT_EQ(set.exitCode(), 0) << set.readAllStandardError().toStdString();
  QFile cfg(QDir(home_).filePath(QStringLiteral("qzmsys.cfg")));
  ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
  // The raw file is searched, not single settings, so the password would be found under whatever
  // key it stood. Its first part is enough to match.
  const QByteArray config = cfg.readAll();
  EXPECT_FALSE(config.contains("Geheim"));
  EXPECT_TRUE(config.contains("PasswordHash=pbkdf2-sha256$"));

  // Over HTTPS, with a certificate of the test's own.
  QProcess openssl;
  const QString cert = dir_.filePath(QStringLiteral("web.pem"));
  const QString key = dir_.filePath(QStringLiteral("web.key"));
  openssl.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                 "/CN=127.0.0.1", "-keyout", key, "-out", cert});
  ASSERT_TRUE(openssl.waitForFinished(30000));
  ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
  // Back on loopback, but a login is now stored, so the requests below need it there too.
  SetWeb({{"Bind", "127.0.0.1"}, {"Certificate", cert}, {"Key", key}});
  base_.replace(QLatin1String("http:"), QLatin1String("https:"));

  auto station = StartStation();
  ASSERT_TRUE(station->WaitForLine(QStringLiteral("Web page at https://127.0.0.1:"), 30000))
      << station->Lines().join('\n').toStdString();
  QNetworkAccessManager net;
  const QString url = base_ + "/api/plant";
  EXPECT_EQ(Get(net, url).status, 401);
  EXPECT_EQ(Get(net, base_ + "/metrics").status, 401);
  const Answer right = Get(net, url, "op:Geheim-123");
  EXPECT_EQ(right.status, 200);
  EXPECT_EQ(right.object()["modem_id"].toString(), kModem);
  const Answer token = Get(net, base_ + "/api/live-token", "op:Geheim-123");
  EXPECT_EQ(token.status, 200);
  // Asked right after a good login through the same client: a login counts for its own request and
  // does not open the way for the next one.
  EXPECT_EQ(Get(net, base_ + "/api/live-token").status, 401);

  // The live updates: only a page that shows the token it was given hears the plant.
  const auto live = [&](const QString& shown) {
    // Before the socket: its end is heard as it goes.
    QString heard;
    bool closed = false;
    QWebSocket ws;
    QObject::connect(&ws, &QWebSocket::sslErrors, &ws, [&ws] { ws.ignoreSslErrors(); });
    QObject::connect(&ws, &QWebSocket::textMessageReceived, [&](const QString& m) { heard = m; });
    QObject::connect(&ws, &QWebSocket::disconnected, [&] { closed = true; });
    // The token is the first message on the open socket, not part of the address.
    QObject::connect(&ws, &QWebSocket::connected, [&] { ws.sendTextMessage(shown); });
    ws.open(QUrl(QString(base_).replace(QLatin1String("https:"), QLatin1String("wss:")) +
                 QStringLiteral("/live")));
    QElapsedTimer t;
    t.start();
    // Ends at the first message, at a close by the station or after 10 s, whichever comes first.
    while (heard.isEmpty() && !closed && t.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The pair is built before the socket is destroyed, so the socket's own closing is not
    // reported as one by the station.
    return std::make_pair(heard, closed);
  };
  const auto [heard, closed] = live(token.object()["token"].toString());
  EXPECT_TRUE(heard.contains(QLatin1String("\"tiles\""))) << heard.toStdString();
  EXPECT_FALSE(closed);
  // A wrong token must get the connection closed without a single message.
  const auto [wrongHeard, wrongClosed] = live(QStringLiteral("0123456789abcdef"));
  EXPECT_TRUE(wrongHeard.isEmpty()) << wrongHeard.toStdString();
  EXPECT_TRUE(wrongClosed);

  // A wrong login waits for its answer; the loop serves others meanwhile.
  for (const char* wrong : {"op:geheim-123", "admin:Geheim-123", "op:", "nonsense"}) {
    // In turn: the password in the wrong case, an unknown user, an empty password, and a login
    // without a colon.
    SCOPED_TRACE(wrong);
    // A client of its own, so the delayed request does not share a connection with the quick one
    // below.
    QNetworkAccessManager other;
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Authorization", "Basic " + QByteArray(wrong).toBase64());
    QElapsedTimer timer;
    timer.start();
    QNetworkReply* reply = other.get(request);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply] { reply->ignoreSslErrors(); });
    // The event loop inside Get also drives the wrong request, so both are under way at the same
    // time.
    const Answer meanwhile = Get(net, url, "op:Geheim-123");
    EXPECT_EQ(meanwhile.status, 200);
    // Together with the 900 ms asked for below, this shows that the delay holds up only the wrong
    // login.
    EXPECT_LT(meanwhile.ms, 500);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The reply may have finished while Get ran its loop. Its signal would then be past, and this
    // loop would never end.
    if (!reply->isFinished()) loop.exec();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    EXPECT_GE(timer.elapsed(), 900);
    reply->deleteLater();
  }
  // Ending the station also reads the rest of its output, so the search for the password covers
  // the whole run.
  ASSERT_TRUE(station->Terminate());
  EXPECT_FALSE(station->Lines().join('\n').contains(QLatin1String("Geheim")));
  EXPECT_FALSE(station->Errors().contains(QLatin1String("Geheim")));
}

TEST_F(WebEndToEnd, TheBrowserShowsThePlantAndFollowsACycle) {
  auto station = StartStation(kBrowserStart);
  ASSERT_TRUE(station->WaitForLine(QStringLiteral("Web page at http://127.0.0.1:"), 30000))
      << station->Lines().join('\n').toStdString();
  const QString out = QStringLiteral(QZM_SCREENSHOT_DIR);
  // Pictures and tiles of an earlier run are removed, so the files checked below come from this
  // one.
  QDir(out).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(out));
  QProcess browser;
  EndWithThisProcess(browser);
  // Errors of the script join its output, so the failure message below shows both.
  browser.setProcessChannelMode(QProcess::MergedChannels);
  // Debian's python, which has its selenium.
  browser.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(WEB_BROWSER_SCRIPT), base_ + QLatin1Char('/'), out});
  ASSERT_TRUE(browser.waitForStarted());
  ASSERT_TRUE(browser.waitForFinished(150000));
  const QString said = QString::fromUtf8(browser.readAll());
  if (browser.exitCode() == 77) {
    // Only a machine without the browser skips; the package's setup installs it.
    std::printf("%s", qPrintable(said));
    // This ends the whole test program, not just this test, and passes the script's code on to
    // whoever started it.
    std::exit(77);
  }
  ASSERT_EQ(browser.exitCode(), 0) << said.toStdString();
  ASSERT_TRUE(station->Terminate());

  QFile shown(QDir(out).filePath(QStringLiteral("tiles.json")));
  ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
  const QJsonObject tiles = QJsonDocument::fromJson(shown.readAll()).object();
  const auto history = Rows(QStringLiteral("SELECT MIID, MIPOWERFIVE FROM DETAILHISTORY"));
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(tiles.size(), 3);
  for (const QVariantList& row : history) {
    const QString id = row[0].toString().trimmed();
    // An inverter missing from the page reads as 0 and fails against any real power.
    EXPECT_NEAR(tiles[id].toDouble(), row[1].toDouble(), 0.005) << id.toStdString();
  }
  // A file that does not exist has size 0, so this finds a missing picture as well as an almost
  // empty one.
  for (const char* png : {"plant-desktop.png", "inverter-desktop.png", "energy-desktop.png",
                          "plant-phone.png", "inverter-phone.png"})
    EXPECT_TRUE(QFileInfo(QDir(out).filePath(QLatin1String(png))).size() > 1000) << png;
}

}  // namespace
}  // namespace qzm::test
