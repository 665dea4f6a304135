#pragma once
// A publisher over a plant of three inverters, a real mosquitto on loopback, a probe that
// watches the broker as home automation would, and a station played by the test: what it
// says of the modem, the history and the commands it is given.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <memory>

#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/health/PlantHealthSnapshot.h"
#include "core/ui/SilentScreen.h"
#include "publish/PlantPublisher.h"
#include "support/MqttBroker.h"

namespace qzm::test {

inline void EnsureApp() {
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

inline const QString kBase = QStringLiteral("qzm/12345678/");
inline const QString kDiscovery = QStringLiteral("homeassistant/");
inline const QString kConfigs = QStringLiteral("homeassistant/sensor/qzm_12345678_");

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
    s.heard = Heard::Answering;
  }

  // A publisher as the station makes one; back once it is connected and its totals are out.
  std::unique_ptr<PlantPublisher> Start() {
    PlantPublisher::Plant plant;
    plant.pastEnergy = [this](const QDate& day, QHash<QString, double>* kwh) {
      if (!historyReadable) return false;
      pastAskedFor = day;
      *kwh = past;
      return true;
    };
    plant.modemAnswering = [this] { return modemAnswering; };
    plant.limitPower = [this](const QString& id, int percent) {
      calls << QStringLiteral("limit %1 %2").arg(id).arg(percent);
      return outcome;
    };
    plant.switchInverter = [this](const QString& id, bool on) {
      calls << QStringLiteral("switch %1 %2").arg(id, on ? "on" : "off");
      return outcome;
    };
    plant.recording = [this] { return recording; };
    plant.health = [this] { return &health; };
    const qsizetype seen = probe.messages.size();
    auto publisher = std::make_unique<PlantPublisher>(settings, state, clock, screen, plant);
    publisher->Start();
    EXPECT_TRUE(probe.WaitFor([&] { return publisher->Client()->IsConnected(); }));
    EXPECT_TRUE(probe.WaitFor([&] { return !SentSince(seen, "plant/energy_total").isEmpty(); }));
    return publisher;
  }

  // The payloads that came on <base><topic> after message number `from`.
  QList<QByteArray> SentSince(qsizetype from, const QString& topic) const {
    QList<QByteArray> payloads;
    for (qsizetype i = from; i < probe.messages.size(); ++i)
      if (probe.messages[i].topic == kBase + topic) payloads << probe.messages[i].payload;
    return payloads;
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
  bool modemAnswering = true;
  CommandOutcome outcome = CommandOutcome::Queued;
  QStringList calls;
  PlantPublisher::RecordingFigures recording;
  PlantHealthSnapshot health;  // not judged yet
};

}  // namespace qzm::test
