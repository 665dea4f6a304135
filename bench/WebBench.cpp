// The web page of a 999-inverter plant, server and browsers in one process on loopback (the
// browsers on a thread of their own): the first load of the plant page, /api/inverters, and
// 50 live clients with 500 requests a second of /api/plant while the plant's cycles change
// every tile, against the event loop's 99th-percentile delay. Prints each figure beside its
// limit; exits 1 when one is over.
//
//   bench_web [seconds of load, default 10]

#include "core/SharedState.h"
#include "web/WebServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace qzm {
namespace {

constexpr int kInverters = 999;
constexpr int kBrowsers = 50;
constexpr int kRequestsPerSecond = 500;
constexpr int kPingMs = 5;

void FillPlant(SharedState& state, int round) {
  state.ModemID = QStringLiteral("12345678");
  state.MaxInverterNum = kInverters;
  for (int n = 1; n <= kInverters; ++n) {
    InverterSlot& s = state.slot(n);
    s.InverterID = QStringLiteral("%1").arg(0x2000 + n, 4, 16, QLatin1Char('0')).toUpper();
    s.InverterModel = ModelOfID(s.InverterID);
    s.heard = Heard::Answering;
    s.PowerFive = 200 + (n * 7 + round * 13) % 100 + 0.25;
    s.KwhDay = 0.5 + round * 0.02 + n * 0.0001;
    s.DcVoltage = 385000 + n;
    s.AcVoltage = 2302000;
    s.AcCurrent = 10800;
    s.Temperature = 40 + n % 10;
  }
  state.PlantKwhDay = 500 + round;
  state.LastCycleEnd = QDateTime(QDate(2026, 6, 15), QTime(10, 0)).addSecs(300 * round);
}

// Lets events run until `done` or `ms` passed.
bool RunUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) {
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

// The browsers: their own thread and event loop.
class Browsers : public QObject {
 public:
  explicit Browsers(QString base) : base_(std::move(base)) {}

  double GetMs(const QStringList& paths) {
    QElapsedTimer t;
    t.start();
    int left = static_cast<int>(paths.size());
    for (const QString& path : paths) {
      QNetworkReply* r = net_.get(QNetworkRequest(QUrl(base_ + path)));
      connect(r, &QNetworkReply::finished, r, [r, &left] {
        if (r->error() != QNetworkReply::NoError)
          std::fprintf(stderr, "%s\n", qPrintable(r->errorString()));
        --left;
        r->deleteLater();
      });
    }
    RunUntil([&] { return left == 0; }, 30000);
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
  }

  void Load(int seconds) {
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    for (int i = 0; i < kBrowsers; ++i) {
      auto ws = std::make_unique<QWebSocket>();
      connect(ws.get(), &QWebSocket::textMessageReceived, this, [this] { ++messages; });
      ws->open(QUrl(QString(base_).replace(QLatin1String("http:"), QLatin1String("ws:")) +
                    QStringLiteral("/live")));
      sockets.push_back(std::move(ws));
    }
    RunUntil([&] { return messages >= kBrowsers; }, 10000);
    connected = messages;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(1000 / kRequestsPerSecond * 2);  // two requests every 4 ms
    QElapsedTimer t;
    t.start();
    connect(&pace, &QTimer::timeout, this, [&] {
      for (int k = 0; k < 2; ++k) {
        ++sent;
        QNetworkReply* r = net_.get(QNetworkRequest(QUrl(base_ + QStringLiteral("/api/plant"))));
        connect(r, &QNetworkReply::finished, r, [this, r] {
          if (r->error() == QNetworkReply::NoError) ++answered;
          r->deleteLater();
        });
      }
    });
    pace.start();
    RunUntil([&] { return t.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000);
    pace.stop();
    RunUntil([&] { return answered >= sent; }, 5000);
    for (auto& ws : sockets) ws->close();
    RunUntil([] { return false; }, 200);
  }

  int messages = 0;
  int connected = 0;
  int sent = 0;
  int answered = 0;

 private:
  QString base_;
  QNetworkAccessManager net_{this};  // a child: it moves to the thread with its owner
};

int Run(int seconds) {
  SharedState state;
  FillPlant(state, 0);
  WebSettings settings;
  settings.port = 0;  // a free port
  WebPlant plant;
  plant.modemAnswering = [] { return true; };
  WebServer server(settings, state, plant, QString::fromLatin1(kInstalledChartJs));
  // The 50 browsers share the loopback address.
  server.SetConnectionsPerClient(4 * kBrowsers);
  QString problem;
  if (!server.Start(&problem)) {
    std::fprintf(stderr, "cannot listen: %s\n", qPrintable(problem));
    return 1;
  }
  const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());

  QThread thread;
  thread.start();
  Browsers* browsers = new Browsers(base);
  browsers->moveToThread(&thread);
  const auto onThread = [&](const std::function<void()>& work) {
    bool done = false;
    QMetaObject::invokeMethod(browsers, [&] {
      work();
      done = true;
    });
    RunUntil([&] { return done; }, 120000);
  };

  // The event loop's delay: a precise timer whose every timeout is timed.
  std::vector<double> delays;
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  QTimer ping;
  ping.setTimerType(Qt::PreciseTimer);
  ping.setInterval(kPingMs);
  QObject::connect(&ping, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last) delays.push_back(std::max(0.0, static_cast<double>(now - last) / 1e6 - kPingMs));
    last = now;
  });

  double firstLoad = 0;
  onThread([&] {
    firstLoad = browsers->GetMs(
        {"/", "/style.css", "/chart.js", "/app.js", "/api/texts", "/api/plant", "/api/inverters"});
  });
  std::vector<double> lists;
  for (int i = 0; i < 20; ++i) {
    double ms = 0;
    onThread([&] { ms = browsers->GetMs({"/api/inverters"}); });
    lists.push_back(ms);
  }
  std::sort(lists.begin(), lists.end());

  // A cycle every second changes every tile: the live updates carry all 999 to each browser.
  int round = 0;
  QTimer cycles;
  cycles.setInterval(1000);
  cycles.setTimerType(Qt::PreciseTimer);
  double cycleLateMs = 0;  // how much later than its second a cycle began
  qint64 lastCycle = 0;
  QObject::connect(&cycles, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (lastCycle)
      cycleLateMs = std::max(cycleLateMs, static_cast<double>(now - lastCycle) / 1e6 - 1000);
    lastCycle = now;
    FillPlant(state, ++round);
  });
  ping.start();
  cycles.start();
  onThread([&] { browsers->Load(seconds); });
  cycles.stop();
  ping.stop();
  std::sort(delays.begin(), delays.end());
  const double p99 = delays.empty() ? 0 : delays[delays.size() * 99 / 100];
  const double worst = delays.empty() ? 0 : delays.back();

  const double listMedian = lists[lists.size() / 2];
  const double rate = browsers->answered / static_cast<double>(seconds);
  std::printf("first load of the plant page (7 requests): %.1f ms, limit 1000 ms\n", firstLoad);
  std::printf("/api/inverters of %d inverters: median %.1f ms (worst %.1f), limit 50 ms\n",
              kInverters, listMedian, lists.back());
  std::printf("live clients connected: %d of %d; live messages received: %d\n", browsers->connected,
              kBrowsers, browsers->messages);
  std::printf("/api/plant answered: %d of %d, %.0f per second, goal %d\n", browsers->answered,
              browsers->sent, rate, kRequestsPerSecond);
  std::printf("a cycle began at most %.2f ms late, limit 16 ms\n", cycleLateMs);
  std::printf("event loop delay: 99th percentile %.2f ms (worst %.2f, %zu pings), limit 16 ms\n",
              p99, worst, delays.size());
  const bool ok = firstLoad < 1000 && listMedian < 50 && p99 <= 16 && cycleLateMs <= 16 &&
                  browsers->connected >= kBrowsers && rate >= kRequestsPerSecond * 0.95;
  QMetaObject::invokeMethod(browsers, [browsers] { delete browsers; });
  thread.quit();
  thread.wait();
  std::printf("%s\n", ok ? "within the limits" : "OVER A LIMIT");
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace qzm

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
  return qzm::Run(seconds);
}
