// The publisher against a real mosquitto on loopback: what it puts on the broker for inverters
// that answered and that did not, energy totals that never go down, discovery configs that
// follow the list, broker commands under the control panel's rules, and a client that waits
// for a broker that is away or refuses.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <memory>

#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "publish/PlantPublisher.h"
#include "support/MqttBroker.h"

namespace qzm::test {
namespace {

void EnsureApp() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "publish-test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

class LogScreen : public SilentScreen {
 public:
  void AddStatusLog(const QString& line, LogColour) override { lines << line; }
  QStringList lines;
};

const QString kBase = QStringLiteral("qzm/12345678/");
const QString kConfigs = QStringLiteral("homeassistant/sensor/qzm_12345678_");

class Publisher : public ::testing::Test {
 protected:
  Publisher() {
    EnsureApp();
    state.ModemID = "12345678";
    const char* ids[] = {"4A07", "2000", "D0FF"};
    for (int n = 1; n <= 3; ++n) {
      state.slot(n).InverterID = ids[n - 1];
      state.slot(n).InverterModel = ModelOfID(ids[n - 1]);
    }
    state.MaxInverterNum = 3;
    state.DayChartFrom = 6;
    state.DayChartTo = 20;
    At(10, 5);
    state.LastSaveDate = clock.today();
    settings.host = "127.0.0.1";
    settings.port = broker.Port();
  }

  void At(int h, int m) { clock.set(QDateTime(QDate(2026, 6, 15), QTime(h, m))); }

  // Slot n answered its reads of the cycle.
  void Answered(int n, double watts, double dcVolts, int temperature) {
    InverterSlot& s = state.slot(n);
    s.PowerFiveStr = QString(40, QLatin1Char('1'));
    s.PowerFive = watts;
    s.DcVoltage = Fixed4(dcVolts * 10000);
    s.Temperature = temperature;
    s.InverterStatus = StatusOn;
  }

  std::unique_ptr<PlantPublisher> Start() {
    PlantPublisher::Plant plant;
    plant.pastEnergy = [this](const QDate& day, QHash<QString, double>* kwh) {
      if (!historyReadable) return false;
      pastAskedFor = day;
      *kwh = past;
      return true;
    };
    plant.linkConnected = [this] { return linkConnected; };
    plant.limitPower = [this](const QString& id, int percent) {
      calls << QStringLiteral("limit %1 %2").arg(id).arg(percent);
    };
    plant.switchInverter = [this](const QString& id, bool on) {
      calls << QStringLiteral("switch %1 %2").arg(id, on ? "on" : "off");
    };
    plant.recording = [this] { return recording; };
    auto publisher = std::make_unique<PlantPublisher>(settings, state, clock, screen, plant);
    publisher->Start();
    EXPECT_TRUE(probe.WaitFor([&] { return publisher->Client()->IsConnected(); }));
    // The states of the connect are out once the plant's total is.
    EXPECT_TRUE(probe.WaitFor([&] { return probe.latest.contains(kBase + "plant/energy_total"); }));
    return publisher;
  }

  QMap<QString, QByteArray> Held() { return MqttProbe::Retained(broker.Port()); }

  MqttBroker broker;
  MqttProbe probe{broker.Port()};
  SharedState state;
  Clock clock;
  LogScreen screen;
  MqttSettings settings;
  QHash<QString, double> past;
  bool historyReadable = true;
  QDate pastAskedFor;
  bool linkConnected = true;
  QStringList calls;
  PlantPublisher::RecordingFigures recording;
};

TEST_F(Publisher, SilentInvertersKeepTheirReadingsAndTotalsNeverGoDown) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  Answered(1, 250.55, 44.5, 41);
  state.slot(1).KwhDay = 1.25;
  state.slot(1).PowerTrack = 80;
  // 2000 did not answer: its readings were zeroed and it shows as faulty.
  state.slot(2).InverterStatus = StatusFault;
  Answered(3, 100, 40, 39);
  state.slot(3).InverterStatus = StatusOff;
  state.PlantKwhDay = 1.25;
  state.PlantKwhAll = 15;
  past = {{"4A07", 10.5}, {"2000", 3.0}};
  auto publisher = Start();

  QMap<QString, QByteArray> held = Held();
  EXPECT_EQ(held.value(kBase + "status"), "online");
  EXPECT_EQ(pastAskedFor, QDate(2026, 6, 15));
  const struct Expect {
    const char* topic;
    const char* value;  // nullptr: nothing on the broker
  } expected[] = {
      {"4A07/power", "250.55"},      {"4A07/dc_voltage", "44.5"},    {"4A07/temperature", "41"},
      {"4A07/energy_today", "1.25"}, {"4A07/energy_total", "11.75"}, {"4A07/limit", "80"},
      {"4A07/state", "On"},          {"2000/power", nullptr},        {"2000/dc_voltage", nullptr},
      {"2000/temperature", nullptr}, {"2000/ac_current", nullptr},   {"2000/state", "Fault"},
      {"2000/energy_total", "3"},    {"2000/limit", "100"},          {"D0FF/state", "Off"},
      {"D0FF/energy_total", "0"},    {"plant/power", "350.55"},      {"plant/energy_today", "1.25"},
      {"plant/energy_total", "15"},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.topic);
    if (e.value)
      EXPECT_EQ(held.value(kBase + e.topic), QByteArray(e.value));
    else
      EXPECT_FALSE(held.contains(kBase + e.topic));
  }

  // Midnight passed: the day's energy restarts, and the history is busy with a save, so the
  // days before the new one are not known yet. The total stays where it was.
  state.LastSaveDate = QDate(2026, 6, 16);
  state.slot(1).KwhDay = 0;
  historyReadable = false;
  publisher->CycleRecorded();
  probe.Pump(300);
  EXPECT_EQ(probe.latest.value(kBase + "4A07/energy_total"), "11.75");
  EXPECT_EQ(probe.latest.value(kBase + "4A07/energy_today"), "0");
  // A moment later the history can be read: yesterday is in it now.
  historyReadable = true;
  past["4A07"] = 11.75;
  ASSERT_TRUE(probe.WaitFor([&] { return pastAskedFor == QDate(2026, 6, 16); }));
  probe.Pump(200);
  EXPECT_EQ(probe.latest.value(kBase + "4A07/energy_total"), "11.75");
}

// Whether the history keeps up is on the broker, retained: ok on connecting, behind with the
// waiting cycles and the oldest of them, and ok again with nothing left behind.
TEST_F(Publisher, TheRecordingStateFollowsTheStation) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  auto publisher = Start();
  ASSERT_TRUE(probe.WaitFor([&] { return probe.latest.contains(kBase + "recording"); }));
  EXPECT_EQ(probe.latest.value(kBase + "recording"), "ok");
  EXPECT_EQ(probe.latest.value(kBase + "recording/waiting"), "0");

  recording = {true, 4, QDateTime(QDate(2026, 6, 15), QTime(9, 45))};
  publisher->RecordingChanged();
  ASSERT_TRUE(probe.WaitFor([&] { return probe.latest.value(kBase + "recording") == "behind"; }));
  probe.Pump(200);
  QMap<QString, QByteArray> held = Held();
  EXPECT_EQ(held.value(kBase + "recording"), "behind");
  EXPECT_EQ(held.value(kBase + "recording/waiting"), "4");
  EXPECT_EQ(held.value(kBase + "recording/oldest"), "2026-06-15T09:45:00");

  recording = {};
  publisher->RecordingChanged();
  ASSERT_TRUE(probe.WaitFor([&] { return probe.latest.value(kBase + "recording") == "ok"; }));
  probe.Pump(200);
  held = Held();
  EXPECT_EQ(held.value(kBase + "recording/waiting"), "0");
  EXPECT_FALSE(held.contains(kBase + "recording/oldest"));
}

TEST_F(Publisher, DiscoveryConfigsFollowTheInverterList) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  // Left by an earlier run for an inverter that is gone since.
  probe.Publish(kConfigs + "9999/power/config", "{}", true);
  probe.Publish(kBase + "9999/power", "5", true);
  auto publisher = Start();
  probe.Pump(300);
  QMap<QString, QByteArray> held = Held();
  for (const char* id : {"4A07", "2000", "D0FF"})
    EXPECT_EQ(held.keys().filter(kConfigs + id + "/").size(), 10) << id;
  EXPECT_EQ(held.keys().filter(kConfigs + "plant/").size(), 3);
  EXPECT_EQ(held.keys().filter("9999"), QStringList());

  // D0FF is taken off the list.
  state.slot(3) = InverterSlot();
  state.MaxInverterNum = 2;
  publisher->InverterListChanged();
  probe.Pump(300);
  held = Held();
  EXPECT_EQ(held.keys().filter("D0FF"), QStringList());
  EXPECT_EQ(held.keys().filter(kConfigs + "4A07/").size(), 10);

  // Home automation restarted without its retained configs: it says so and gets them again.
  probe.Publish(kConfigs + "4A07/power/config", {}, true);
  probe.Publish("homeassistant/status", "online", false);
  EXPECT_TRUE(probe.WaitFor([&] { return probe.latest.contains(kConfigs + "4A07/power/config"); }));
}

TEST_F(Publisher, CommandsFollowTheControlPanelRules) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  settings.commands = true;
  probe.Publish(kBase + "4A07/limit/set", "10", true);
  auto publisher = Start();
  ASSERT_TRUE(probe.WaitFor([&] { return !screen.lines.filter("refused").isEmpty(); }));
  EXPECT_TRUE(
      screen.lines.filter("refused").first().contains("a retained message is not a command"));
  probe.Publish(kBase + "4A07/limit/set", {}, true);

  const struct Case {
    const char* what;
    const char* topic;
    QByteArray payload;
    int hour;
    bool connected;
    const char* call;    // what reaches the link, nullptr: nothing
    const char* logged;  // in the status line
  } cases[] = {
      {"limit", "4A07/limit/set", "40", 10, true, "limit 4A07 40", "queued"},
      {"limit 0", "2000/limit/set", "0", 6, true, "limit 2000 0", "queued"},
      {"switch on", "2000/power/set", "ON", 19, true, "switch 2000 on", "queued"},
      {"switch off", "D0FF/power/set", "off", 12, true, "switch D0FF off", "queued"},
      {"after hours", "4A07/limit/set", "40", 20, true, nullptr,
       "outside the operating hours (6:00-20:00)"},
      {"before hours", "4A07/power/set", "OFF", 5, true, nullptr, "outside the operating hours"},
      {"not connected", "4A07/limit/set", "40", 10, false, nullptr, "not connected"},
      {"over 100", "4A07/limit/set", "101", 10, true, nullptr, "0-100"},
      {"not a number", "4A07/limit/set", "half", 10, true, nullptr, "0-100"},
      {"not a switch word", "4A07/power/set", "1", 10, true, nullptr, "ON or OFF"},
      {"not a command", "4A07/state/set", "On", 10, true, nullptr, "only limit/set and power/set"},
      {"unknown inverter", "ABCD/limit/set", "40", 10, true, nullptr, "no such inverter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    At(c.hour, 30);
    linkConnected = c.connected;
    calls.clear();
    const qsizetype before = screen.lines.size();
    probe.Publish(kBase + c.topic, c.payload, false);
    ASSERT_TRUE(probe.WaitFor([&] { return screen.lines.size() > before; }));
    EXPECT_TRUE(screen.lines.last().contains(QLatin1String(c.logged)))
        << screen.lines.last().toStdString();
    EXPECT_EQ(calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList());
  }
}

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

TEST(PublisherTls, TheBrokerIsCheckedAgainstTheGivenAuthority) {
  EnsureApp();
  QTemporaryDir certificates, stranger;
  QString error;
  ASSERT_TRUE(MakeTestCertificates(certificates.path(), &error)) << error.toStdString();
  ASSERT_TRUE(MakeTestCertificates(stranger.path(), &error)) << error.toStdString();
  MqttBroker broker(QStringLiteral("station"), QStringLiteral("tls-pw"), certificates.path());
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();

  const struct Case {
    const char* what;
    QString caFile;
    bool tls;
    bool connects;
  } cases[] = {
      {"the authority that signed it", certificates.filePath("ca.crt"), true, true},
      {"another authority", stranger.filePath("ca.crt"), true, false},
      {"no TLS at a TLS broker", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MqttSettings settings;
    settings.host = "127.0.0.1";
    settings.port = broker.Port();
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
