// The publisher against a real mosquitto on loopback: what it puts on the broker for inverters
// the station heard, did not hear, or has not heard yet in this run; a night with the modem
// dark; midnight; energy totals that never go down, not even below what the broker held
// before a restart; discovery configs that follow the list; removed inverters cleared once.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "PublisherFixture.h"

namespace qzm::test {
namespace {

struct Expect {
  const char* topic;
  const char* value;  // nullptr: nothing on the broker
};

void ExpectHeld(const QMap<QString, QByteArray>& held, const std::vector<Expect>& expected) {
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.topic);
    if (e.value)
      EXPECT_EQ(held.value(kBase + e.topic), QByteArray(e.value));
    else
      EXPECT_FALSE(held.contains(kBase + e.topic)) << held.value(kBase + e.topic).toStdString();
  }
}

TEST_F(Publisher, OnlyAnswersAreReadingsAndTotalsNeverGoDown) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  Answered(1, 250.55, 44.5, 41);
  state.slot(1).KwhDay = 1.25;
  state.slot(1).PowerTrack = 80;
  // 2000 did not answer: the station marked it silent and faulty, and its last power is
  // still in the slot (a silent inverter by day).
  state.slot(2).InverterStatus = StatusFault;
  state.slot(2).heard = Heard::Silent;
  state.slot(2).PowerFive = 247.9279;
  // D0FF is not heard yet in this run: its state is the stored list's.
  state.slot(3).InverterStatus = StatusOff;
  state.slot(3).PowerFive = 120;
  state.PlantKwhDay = 1.25;
  state.PlantKwhAll = 15;
  past = {{"4A07", 10.5}, {"2000", 3.0}};
  auto publisher = Start();

  QMap<QString, QByteArray> held = Held();
  EXPECT_EQ(held.value(kBase + "status"), "online");
  EXPECT_EQ(pastAskedFor, QDate(2026, 6, 15));
  ExpectHeld(held, {
                       {"modem", "connected"},
                       {"4A07/available", "online"},
                       {"4A07/power", "250.55"},
                       {"4A07/dc_voltage", "44.5"},
                       {"4A07/temperature", "41"},
                       {"4A07/energy_today", "1.25"},
                       {"4A07/energy_total", "11.75"},
                       {"4A07/limit", "80"},
                       {"4A07/state", "On"},
                       {"2000/available", "offline"},
                       {"2000/power", "0"},
                       {"2000/dc_voltage", nullptr},
                       {"2000/temperature", nullptr},
                       {"2000/ac_current", nullptr},
                       {"2000/state", "Fault"},
                       {"2000/energy_total", "3"},
                       {"2000/limit", "100"},
                       {"D0FF/available", "offline"},
                       {"D0FF/power", "0"},
                       {"D0FF/dc_voltage", nullptr},
                       {"D0FF/state", nullptr},
                       {"D0FF/energy_total", "0"},
                       {"plant/power", "250.55"},
                       {"plant/energy_today", "1.25"},
                       {"plant/energy_total", "15"},
                   });

  // The day's first cycle after midnight, and the history is busy with a save, so the days
  // before the new one are not known yet. The total stays where it was.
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

// Restarted at 22:10 with the modem dark, after a day whose last cycle left its figures on the
// broker: nothing of the day is said again as if it were now.
TEST_F(Publisher, AtNightWithTheModemDarkNothingOfTheDayIsRepeated) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  At(19, 55);
  for (int n = 1; n <= 3; ++n) Answered(n, 247.9279, 41, 30);
  Start()->Stop();
  ASSERT_TRUE(probe.WaitFor([&] { return probe.latest.value(kBase + "status") == "offline"; }));

  // The restart: the stored list says On, the slots still hold the readings they were loaded
  // or left with, nothing is heard, and the modem does not answer.
  At(22, 10);
  for (int n = 1; n <= 3; ++n) state.slot(n).heard = Heard::NotYet;
  modemAnswering = false;
  const qsizetype restart = probe.messages.size();
  auto publisher = Start();
  probe.Pump(300);
  QMap<QString, QByteArray> held = Held();
  ExpectHeld(held, {{"status", "online"}, {"modem", "lost"}, {"plant/power", "0"}});
  for (const char* id : {"4A07", "2000", "D0FF"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(held.value(kBase + id + "/power"), "0");
    EXPECT_EQ(held.value(kBase + id + "/available"), "offline");
    // Not from the stored list; the broker keeps what the last answer said.
    EXPECT_EQ(SentSince(restart, QString::fromLatin1(id) + "/state"), QList<QByteArray>());
    EXPECT_EQ(SentSince(restart, QString::fromLatin1(id) + "/dc_voltage"), QList<QByteArray>());
  }

  // The station gives up on the modem: every inverter is silent, and the station's state
  // for them is Fault.
  for (int n = 1; n <= 3; ++n) {
    state.slot(n).heard = Heard::Silent;
    state.slot(n).InverterStatus = StatusFault;
  }
  publisher->ModemChanged();
  ASSERT_TRUE(probe.WaitFor([&] { return probe.latest.value(kBase + "D0FF/state") == "Fault"; }));
  probe.Pump(200);
  held = Held();
  ExpectHeld(held, {{"modem", "lost"},
                    {"4A07/state", "Fault"},
                    {"4A07/power", "0"},
                    {"4A07/available", "offline"},
                    {"plant/power", "0"}});

  // It answers again, and the first inverter with it.
  modemAnswering = true;
  Answered(1, 3.5, 20, 18);
  publisher->ModemChanged();
  ASSERT_TRUE(probe.WaitFor([&] { return probe.latest.value(kBase + "modem") == "connected"; }));
  probe.Pump(200);
  ExpectHeld(Held(), {{"4A07/available", "online"},
                      {"4A07/power", "3.5"},
                      {"4A07/state", "On"},
                      {"2000/available", "offline"},
                      {"plant/power", "3.5"}});
}

// At local midnight the station restarts the day totals and says so: home automation sees the
// new day at once, not yesterday's energy until dawn, and no evening power all night.
TEST_F(Publisher, AtMidnightTheDayStartsAgainForThePlantAndEveryInverter) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  At(19, 55);
  const double today[] = {1.25, 2.5, 0.75};
  for (int n = 1; n <= 3; ++n) {
    Answered(n, 20 * n, 30, 25);
    state.slot(n).KwhDay = today[n - 1];
  }
  state.PlantKwhDay = 4.5;
  state.PlantKwhAll = 40.5;
  past = {{"4A07", 10}, {"2000", 20}, {"D0FF", 6}};
  auto publisher = Start();
  probe.Pump(200);
  const QMap<QString, QByteArray> evening = Held();
  ExpectHeld(evening, {{"plant/energy_today", "4.5"},
                       {"2000/energy_today", "2.5"},
                       {"2000/energy_total", "22.5"},
                       {"plant/power", "120"}});

  // As the station leaves it at 00:00: the day totals at 0, the save date moved on, and the
  // history holding yesterday.
  clock.set(QDateTime(QDate(2026, 6, 16), QTime(0, 0)));
  state.LastSaveDate = clock.today();
  for (int n = 1; n <= 3; ++n) state.slot(n).KwhDay = 0;
  state.PlantKwhDay = 0;
  past = {{"4A07", 11.25}, {"2000", 22.5}, {"D0FF", 6.75}};
  publisher->DayBegan();
  ASSERT_TRUE(
      probe.WaitFor([&] { return probe.latest.value(kBase + "plant/energy_today") == "0"; }));
  probe.Pump(200);
  const QMap<QString, QByteArray> midnight = Held();
  for (const char* node : {"plant", "4A07", "2000", "D0FF"}) {
    SCOPED_TRACE(node);
    const QString topic = kBase + node;
    EXPECT_EQ(midnight.value(topic + "/energy_today"), "0");
    EXPECT_EQ(midnight.value(topic + "/power"), "0");
    EXPECT_EQ(midnight.value(topic + "/energy_total"), evening.value(topic + "/energy_total"));
  }
  EXPECT_EQ(pastAskedFor, QDate(2026, 6, 16));

  // The broker restarts at 02:00 (it keeps nothing): the night is what it gets again.
  clock.set(QDateTime(QDate(2026, 6, 16), QTime(2, 0)));
  broker.Stop();
  ASSERT_TRUE(broker.Start());
  ASSERT_TRUE(probe.WaitFor([&] { return publisher->Client()->IsConnected(); }, 15000));
  MqttProbe after(broker.Port());
  ASSERT_TRUE(after.WaitFor([&] { return after.latest.contains(kBase + "plant/energy_total"); }));
  after.Pump(300);
  for (const char* node : {"plant", "4A07", "2000", "D0FF"}) {
    SCOPED_TRACE(node);
    EXPECT_EQ(after.latest.value(kBase + node + "/power"), "0");
    EXPECT_EQ(after.latest.value(kBase + node + "/energy_today"), "0");
  }

  // The first cycle of the day brings the power back.
  clock.set(QDateTime(QDate(2026, 6, 16), QTime(6, 5)));
  Answered(2, 12, 30, 20);
  publisher->CycleRecorded();
  EXPECT_TRUE(after.WaitFor([&] { return after.latest.value(kBase + "2000/power") == "12"; }));
}

// The installation's history is shorter than what the broker holds (restored from an older
// backup, or moved to a new computer): home automation would take a lower energy_total for a
// meter reset and count the difference again.
TEST_F(Publisher, ARestartWithAShorterHistoryNeverLowersTheBrokersTotals) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  const struct Case {
    const char* node;
    const char* onBroker;   // retained before the station starts; nullptr: nothing
    double history;         // what this installation's history makes of it
    const char* published;  // what the broker holds afterwards
  } cases[] = {
      {"plant", "216.05", 104.74, "216.05"},
      {"4A07", "50.5", 20.25, "50.5"},
      {"2000", nullptr, 3.5, "3.5"},
      {"D0FF", "1", 5.5, "5.5"},
  };
  for (const Case& c : cases) {
    if (c.onBroker) probe.Publish(kBase + c.node + "/energy_total", c.onBroker, true);
    if (QLatin1String(c.node) == QLatin1String("plant"))
      state.PlantKwhAll = c.history;
    else
      past.insert(QString::fromLatin1(c.node), c.history);
  }
  const qsizetype start = probe.messages.size();
  auto publisher = Start();
  probe.Pump(300);
  // A cycle later the totals have grown a little, still below the broker's.
  Answered(1, 100, 40, 30);
  state.slot(1).KwhDay = 0.25;
  state.PlantKwhAll += 0.25;
  publisher->CycleRecorded();
  probe.Pump(300);

  const QMap<QString, QByteArray> held = Held();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    const QString topic = QString::fromLatin1(c.node) + "/energy_total";
    EXPECT_EQ(held.value(kBase + topic), QByteArray(c.published));
    const QList<QByteArray> sent = SentSince(start, topic);
    EXPECT_FALSE(sent.isEmpty());
    for (const QByteArray& value : sent) EXPECT_EQ(value, QByteArray(c.published));
  }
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

TEST_F(Publisher, TheHealthFollowsTheStation) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  const auto judged = [](const char* id, HealthClass c, HealthReason why, double ratio) {
    InverterHealth h;
    h.id = QString::fromLatin1(id);
    h.cls = c;
    h.reason = why;
    h.ratio = ratio;
    h.peerCount = 2;
    h.judgedDays = 3;
    h.reasonDay = QDate(2026, 6, 15);
    return h;
  };
  health.judged = true;
  health.inverters = {judged("4A07", HealthClass::Low, HealthReason::BelowPeers, 0.7),
                      judged("2000", HealthClass::Ok, HealthReason::AtPeers, 1.01),
                      judged("D0FF", HealthClass::Dead, HealthReason::NoEnergy, 0)};
  health.low = 2;
  Answered(1, 180, 30, 40);
  Answered(2, 250, 31, 41);
  auto publisher = Start();
  probe.Pump(300);
  QMap<QString, QByteArray> held = Held();
  EXPECT_EQ(held.value(kBase + "4A07/health"), "low");
  EXPECT_EQ(held.value(kBase + "2000/health"), "ok");
  EXPECT_EQ(held.value(kBase + "D0FF/health"), "dead");
  EXPECT_EQ(held.value(kBase + "plant/inverters_low"), "2");
  EXPECT_EQ(held.value(kBase + "plant/inverters_online"), "2");
  const QJsonObject why =
      QJsonDocument::fromJson(held.value(kBase + "4A07/health/attributes")).object();
  EXPECT_EQ(why["reason"].toString(),
            "Below 80 % of its peers' median on the last 3 judged days (70 % on 2026-06-15).");
  EXPECT_DOUBLE_EQ(why["ratio"].toDouble(), 0.7);
  EXPECT_EQ(why["judged_days"].toInt(), 3);
  const QJsonObject config =
      QJsonDocument::fromJson(held.value(kConfigs + "4A07/health/config")).object();
  EXPECT_EQ(config["state_topic"].toString(), kBase + "4A07/health");
  EXPECT_EQ(config["json_attributes_topic"].toString(), kBase + "4A07/health/attributes");
  EXPECT_EQ(QJsonDocument::fromJson(held.value(kConfigs + "plant/inverters_online/config"))
                .object()["state_topic"]
                .toString(),
            kBase + "plant/inverters_online");

  // The station judged again: the panel is back among its peers.
  health.inverters[0] = judged("4A07", HealthClass::Ok, HealthReason::AtPeers, 0.95);
  health.low = 1;
  publisher->HealthChanged();
  ASSERT_TRUE(probe.WaitFor([&] { return probe.latest.value(kBase + "4A07/health") == "ok"; }));
  probe.Pump(200);
  EXPECT_EQ(Held().value(kBase + "plant/inverters_low"), "1");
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
    EXPECT_EQ(held.keys().filter(kConfigs + id + "/").size(), 11) << id;
  EXPECT_EQ(held.keys().filter(kConfigs + "plant/").size(), 5);
  EXPECT_EQ(held.keys().filter("9999"), QStringList());

  // A live reading is available while the station runs and the inverter answers; the
  // energies and the state only need the station.
  const auto config = [&](const QString& topic) {
    return QJsonDocument::fromJson(held.value(topic)).object();
  };
  const QJsonObject power = config(kConfigs + "2000/power/config");
  EXPECT_EQ(power["availability_mode"].toString(), "all");
  QStringList availability;
  for (const QJsonValue& a : power["availability"].toArray())
    availability << a.toObject()["topic"].toString();
  EXPECT_EQ(availability, (QStringList{kBase + "status", kBase + "2000/available"}));
  EXPECT_FALSE(power.contains("availability_topic"));
  for (const char* field : {"energy_today", "energy_total", "state"}) {
    const QJsonObject c = config(kConfigs + "2000/" + field + "/config");
    EXPECT_EQ(c["availability_topic"].toString(), kBase + "status") << field;
    EXPECT_FALSE(c.contains("availability")) << field;
  }
  // The modem's connectivity, on the plant's device.
  const QJsonObject modem = config(kDiscovery + "binary_sensor/qzm_12345678_plant/modem/config");
  EXPECT_EQ(modem["device_class"].toString(), "connectivity");
  EXPECT_EQ(modem["state_topic"].toString(), kBase + "modem");
  EXPECT_EQ(modem["payload_on"].toString(), "connected");
  EXPECT_EQ(modem["payload_off"].toString(), "lost");
  EXPECT_EQ(modem["device"].toObject()["identifiers"].toArray().first().toString(),
            "qzm_12345678_plant");

  // D0FF is taken off the list.
  state.slot(3) = InverterSlot();
  state.MaxInverterNum = 2;
  publisher->InverterListChanged();
  probe.Pump(300);
  held = Held();
  EXPECT_EQ(held.keys().filter("D0FF"), QStringList());
  EXPECT_EQ(held.keys().filter(kConfigs + "4A07/").size(), 11);

  // Home automation restarted without its retained configs: it says so and gets them again.
  probe.Publish(kConfigs + "4A07/power/config", {}, true);
  probe.Publish("homeassistant/status", "online", false);
  EXPECT_TRUE(probe.WaitFor([&] { return probe.latest.contains(kConfigs + "4A07/power/config"); }));
}

// Every state and config topic of a removed inverter gets one empty retained message: taken
// off while the station runs, or while it was off (then each of its configs left on the broker
// comes back at the connect, and each used to clear the whole inverter again).
TEST_F(Publisher, ARemovedInverterIsClearedOnceTopicByTopic) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  settings.commands = true;  // the command entities go too
  for (int n = 1; n <= 3; ++n) Answered(n, 50, 30, 25);

  const auto topicsOf = [](const QString& id) {
    QStringList topics;
    for (const char* field : {"power", "energy_today", "energy_total", "dc_voltage", "dc_current",
                              "ac_voltage", "ac_current", "temperature", "limit", "state",
                              "available", "health", "health/attributes"})
      topics << kBase + id + "/" + field;
    for (const char* field :
         {"power", "energy_today", "energy_total", "dc_voltage", "dc_current", "ac_voltage",
          "ac_current", "temperature", "limit", "state", "health"})
      topics << kConfigs + id + "/" + field + "/config";
    topics << kDiscovery + "number/qzm_12345678_" + id + "/limit/config"
           << kDiscovery + "switch/qzm_12345678_" + id + "/power/config";
    return topics;
  };
  // What came for this inverter after message number `from`: empty payloads by topic, and
  // whether anything else came.
  const auto clearedSince = [&](qsizetype from, const QString& id, bool* other) {
    QMap<QString, int> empties;
    *other = false;
    for (qsizetype i = from; i < probe.messages.size(); ++i) {
      const MqttProbe::Message& m = probe.messages[i];
      if (!m.topic.contains(QLatin1Char('/') + id) && !m.topic.contains(QLatin1Char('_') + id))
        continue;
      if (m.payload.isEmpty())
        ++empties[m.topic];
      else
        *other = true;
    }
    return empties;
  };
  QMap<QString, int> once;

  auto publisher = Start();
  probe.Pump(300);
  ASSERT_EQ(Held().keys().filter("D0FF").size(), 24);
  // Taken off while the station runs.
  const qsizetype live = probe.messages.size();
  state.slot(3) = InverterSlot();
  state.MaxInverterNum = 2;
  publisher->InverterListChanged();
  probe.Pump(500);
  for (const QString& topic : topicsOf("D0FF")) once[topic] = 1;
  bool other = false;
  EXPECT_EQ(clearedSince(live, "D0FF", &other), once);
  EXPECT_FALSE(other);
  publisher->Stop();
  publisher.reset();

  // Taken off while the station was off.
  state.slot(2) = InverterSlot();
  state.MaxInverterNum = 1;
  const qsizetype restart = probe.messages.size();
  publisher = Start();
  probe.Pump(1000);
  once.clear();
  for (const QString& topic : topicsOf("2000")) once[topic] = 1;
  EXPECT_EQ(clearedSince(restart, "2000", &other), once);
  EXPECT_FALSE(other);
  EXPECT_EQ(clearedSince(restart, "D0FF", &other), (QMap<QString, int>{}));
  const QMap<QString, QByteArray> held = Held();
  EXPECT_EQ(held.keys().filter("2000"), QStringList());
  EXPECT_EQ(held.keys().filter("D0FF"), QStringList());
  EXPECT_EQ(held.keys().filter("4A07").size(), 24);
}

}  // namespace
}  // namespace qzm::test
