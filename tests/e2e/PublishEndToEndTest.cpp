// The real station binary publishing to a real broker while it polls the simulator: what the
// broker holds after a cycle is what the history holds, the will says offline after a kill,
// the lifetime energy survives a restart at night (with no power from an unheard plant), and
// broker commands follow their rules.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "StationProcess.h"
#include "core/ConfigFile.h"
#include "storage/EmbeddedEngine.h"
#include "support/DatabaseProbe.h"
#include "support/MqttBroker.h"
#include "support/QtPrinters.h"
#include "support/SimProcess.h"

namespace qzm::test {
namespace {

// Also appears as bytes: the frames checked further down carry this ID as 12 34 56 78, so changing
// it here means changing those strings and the discovery topics too.
const QString kModem = QStringLiteral("12345678");
// The same three IDs, in the same order, are written out again in the simulator's --inverters
// argument, and kCycleDone counts them. All three places must change together.
const QStringList kInverters = {QStringLiteral("2001"), QStringLiteral("4A02"),
                                QStringLiteral("D404")};
// Ten seconds before the 10:05 cycle that kCycleDone waits for, so a test does not sit through a
// long idle stretch. The year also decides which history file Rows() opens.
const QString kFakeStart = QStringLiteral("2026-06-15 10:04:50");
const QString kCycleDone = QStringLiteral("Cycle 10:05: 3 of 3 inverters answered");
const QString kBase = QStringLiteral("qzm/12345678/");
const QString kStatus = kBase + QStringLiteral("status");

// State("4A02", "power") gives qzm/12345678/4A02/power. The node may also be "plant", or the field
// a command path such as "limit/set".
QString State(const QString& node, const char* field) {
  return kBase + node + QLatin1Char('/') + QLatin1String(field);
}

// Gives each test a fresh installation, a running simulator and a plant configured to talk to it.
// The tests then write the broker settings with SetMqtt() and only afterwards call StartStation(),
// because the broker's port is known only once the broker runs.
class PublishEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareEmbeddedEngine(); }

  // The installation is built twice: first bare, since the simulator needs the folder to exist,
  // then again with the plant options once the ports are chosen and the simulator is ready.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    home_ = dir_.filePath(QStringLiteral("home"));
    tmp_ = dir_.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp_));
    MakeInstallation();  // the simulator decodes through the installation's calibration
    // The two ports are crossed between the processes: simPort is the simulator's listen port and
    // the station's host port, stationPort is the simulator's reply port and the station's local
    // port. Swapping one pair alone would leave every poll unanswered.
    const quint16 simPort = SimProcess::FreeUdpPort();
    const quint16 stationPort = SimProcess::FreeUdpPort();
    sim_ = std::make_unique<SimProcess>(
        QStringList{"--home", home_, "--modem-id", kModem, "--inverters", "2001,4A02:3,D404:9",
                    "--sun-time", "12:00", "--transport", "udp", "--listen-port",
                    QString::number(simPort), "--reply-port", QString::number(stationPort)});
    ASSERT_TRUE(sim_->IsReady()) << sim_->Error().toStdString();
    // The hours 1-24 matter to the tests: 10:05 lies inside them, so a cycle runs, while the
    // restart at 00:30 lies outside, so nothing is polled.
    QStringList plant = {"--modem-id",   kModem,
                         "--hours",      "1-24",
                         "--inverters",  kInverters.join(QLatin1Char(',')),
                         "--protocol",   "udp",
                         "--host-ip",    "127.0.0.1",
                         "--host-port",  QString::number(simPort),
                         "--local-port", QString::number(stationPort)};
    // Read during SetUp(), so a derived fixture has to set patrol_ in its constructor; setting it
    // in a test body would be too late.
    if (!patrol_) plant << QStringLiteral("--no-patrol");
    MakeInstallation(plant);
  }

  // Can be called repeatedly on the same home_; without options it only builds the folder. The
  // ASSERTs return from this helper alone, but a fatal failure during SetUp() still keeps
  // googletest from running the test body.
  void MakeInstallation(const QStringList& plant = {}) {
    QProcess mk;
    mk.start(QStringLiteral(MKINSTALL_PATH), QStringList{home_} + plant);
    ASSERT_TRUE(mk.waitForFinished(120000));
    ASSERT_EQ(mk.exitCode(), 0) << mk.readAllStandardError().toStdString();
  }

  // Keys come without their section: "Host" is stored as Mqtt/Host in the installation's
  // qzmsys.cfg. The file lies in home_, so the installation must have been made first.
  void SetMqtt(const QList<std::pair<const char*, QString>>& values) {
    ConfigFile cfg(QDir(home_).filePath(QStringLiteral("qzmsys.cfg")));
    for (const auto& [key, value] : values) cfg.Set(QStringLiteral("Mqtt/") + key, value);
    QString error;
    ASSERT_TRUE(cfg.Save(&error)) << error.toStdString();
  }

  // EXPECT rather than ASSERT, because googletest's ASSERT macros work only in functions returning
  // void. The caller notices a failed start again when its first wait runs out.
  std::unique_ptr<StationProcess> StartStation(const QString& fakeStart) {
    auto station = std::make_unique<StationProcess>(home_, tmp_, fakeStart);
    EXPECT_TRUE(station->Started());
    return station;
  }

  // Opens the history of 2026 only, so the fake start dates have to stay in that year for the rows
  // to be found.
  std::vector<QVariantList> Rows(const QString& sql) {
    return QueryRows(QDir(home_).absoluteFilePath(QStringLiteral("Data/2026.fdb")), sql);
  }

  // False adds --no-patrol to the plant in SetUp().
  bool patrol_ = false;  // the station patrols once connected
  // Declared before sim_, and members are destroyed in reverse order, so the simulator is gone
  // before the folder it was given is removed.
  QTemporaryDir dir_;
  QString home_;
  QString tmp_;
  std::unique_ptr<SimProcess> sim_;
};

// Runs in two halves. The first records one cycle, takes a snapshot of the retained messages in
// held, kills the station and compares the snapshot with the database. The second starts a new
// station on the same installation at night and compares what it publishes with the same snapshot.
TEST_F(PublishEndToEnd, BrokerHoldsTheHistoryAndKeepsTheTotalOverAKillAndANightRestart) {
  MqttBroker broker;
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  SetMqtt({{"Host", "127.0.0.1"}, {"Port", QString::number(broker.Port())}});
  MqttProbe probe(broker.Port());
  ASSERT_TRUE(probe.IsConnected());

  auto station = StartStation(kFakeStart);
  ASSERT_TRUE(station->WaitForLine(kCycleDone, 60000)) << station->Lines().join('\n').toStdString();
  // The log line does not prove that the messages have reached the broker, so the snapshot waits
  // until the plant's power has arrived at the probe.
  ASSERT_TRUE(probe.WaitFor([&] { return probe.latest.contains(State("plant", "power")); }));
  // Commands are off unless asked for: a limit from the broker goes nowhere.
  probe.Publish(State("4A02", "limit/set"), "50", false);
  // Nothing can be waited for when the expected result is silence, so the station simply gets 1.5
  // s in which a wrongly accepted command would show.
  probe.Pump(1500);
  // Taken before the kill, because the will then replaces the status: held must still say online.
  const QMap<QString, QByteArray> held = MqttProbe::Retained(broker.Port());

  // A kill leaves no chance for a clean MQTT disconnect, which is what makes the broker send the
  // will. Terminate() would test the station's own goodbye instead.
  station->Kill();
  EXPECT_TRUE(probe.WaitFor([&] { return probe.latest.value(kStatus) == "offline"; }))
      << "the will did not come";
  // F1 is the first byte of the frame that carries a limit, as the command test below shows; none
  // may have been sent for the 50 published above.
  EXPECT_EQ(sim_->FrameLog().filter(QStringLiteral("F1 ")), QStringList());
  EXPECT_EQ(station->Lines().filter(QStringLiteral("Broker command")), QStringList());

  // Every state is the recorded one.
  EXPECT_EQ(held.value(kStatus), "online");
  const auto history = Rows(QStringLiteral(
      "SELECT MIID, MIPOWERFIVE, MIPOWERVDC, MIPOWERADC, MIPOWERVAC, MIPOWERAAC, MITEMPERATURE, "
      "MIPOWERTRACK, MIPOWERKWHFIVE FROM DETAILHISTORY ORDER BY MIID"));
  ASSERT_EQ(history.size(), 3u);
  for (const QVariantList& row : history) {
    // Trimmed because the ID becomes part of a topic, where a padding blank would make the lookup
    // fail.
    const QString id = row[0].toString().trimmed();
    SCOPED_TRACE(id.toStdString());
    // Must follow the column order of the SELECT above: row[0] is the ID, so fields[i] belongs to
    // row[i + 1], from power in row[1] to energy_today in row[8].
    const char* fields[] = {"power",      "dc_voltage",  "dc_current", "ac_voltage",
                            "ac_current", "temperature", "limit",      "energy_today"};
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(fields[i]);
      // Checked before the comparison, since a missing topic would convert to 0 and could pass as
      // a recorded zero.
      ASSERT_TRUE(held.contains(State(id, fields[i])));
      EXPECT_NEAR(held.value(State(id, fields[i])).toDouble(), row[i + 1].toDouble(), 1e-9);
    }
    EXPECT_GT(row[1].toDouble(), 0);  // a sunny noon: the comparison is not of zeros
    // One recorded interval so far: the lifetime total is that interval.
    EXPECT_NEAR(held.value(State(id, "energy_total")).toDouble(), row[8].toDouble(), 1e-9);
    EXPECT_EQ(held.value(State(id, "state")), "On");
  }
  const auto total = Rows(QStringLiteral("SELECT MIPOWERFIVE, MIPOWERKWHFIVE FROM TOTALPOWER"));
  ASSERT_EQ(total.size(), 1u);
  EXPECT_NEAR(held.value(State("plant", "power")).toDouble(), total[0][0].toDouble(), 1e-9);
  EXPECT_NEAR(held.value(State("plant", "energy_total")).toDouble(), total[0][1].toDouble(), 1e-9);

  // One sensor per field and inverter, each in its device under the plant.
  const struct Kind {
    const char* field;
    const char* deviceClass;
    const char* unit;
    const char* stateClass;
  } kinds[] = {
      {"power", "power", "W", "measurement"},
      {"energy_today", "energy", "kWh", "total_increasing"},
      {"energy_total", "energy", "kWh", "total_increasing"},
      {"dc_voltage", "voltage", "V", "measurement"},
      {"dc_current", "current", "A", "measurement"},
      {"ac_voltage", "voltage", "V", "measurement"},
      {"ac_current", "current", "A", "measurement"},
      {"temperature", "temperature", "\u00B0C", "measurement"},
      {"limit", "", "%", "measurement"},
      {"state", "", "", ""},
  };
  for (const QString& id : kInverters) {
    for (const Kind& k : kinds) {
      SCOPED_TRACE((id + QLatin1Char('/') + QLatin1String(k.field)).toStdString());
      // For inverter 4A02 and power this is homeassistant/sensor/qzm_12345678_4A02/power/config,
      // the form in which Home Assistant discovers sensors.
      const QString topic =
          QStringLiteral("homeassistant/sensor/qzm_12345678_%1/%2/config").arg(id, k.field);
      ASSERT_TRUE(held.contains(topic));
      const QJsonObject c = QJsonDocument::fromJson(held.value(topic)).object();
      EXPECT_EQ(c["unique_id"].toString(), QStringLiteral("qzm_12345678_%1_%2").arg(id, k.field));
      EXPECT_EQ(c["state_topic"].toString(), State(id, k.field));
      // A live reading also needs the inverter heard; the energies, limit and state only the
      // station.
      const QString field = QString::fromLatin1(k.field);
      // These four stay meaningful while an inverter is silent, for instance at night, so they
      // must not turn unavailable with it.
      if (QStringList{"energy_today", "energy_total", "limit", "state"}.contains(field)) {
        EXPECT_EQ(c["availability_topic"].toString(), kStatus);
      } else {
        EXPECT_EQ(c["availability_mode"].toString(), "all");
        const QJsonArray availability = c["availability"].toArray();
        // Fatal, because the two lines below index both entries. With mode "all" the sensor counts
        // as available only while station and inverter are both online.
        ASSERT_EQ(availability.size(), 2);
        EXPECT_EQ(availability[0].toObject()["topic"].toString(), kStatus);
        EXPECT_EQ(availability[1].toObject()["topic"].toString(), State(id, "available"));
      }
      EXPECT_EQ(c["device_class"].toString(), QString::fromUtf8(k.deviceClass));
      EXPECT_EQ(c["unit_of_measurement"].toString(), QString::fromUtf8(k.unit));
      EXPECT_EQ(c["state_class"].toString(), QString::fromUtf8(k.stateClass));
      const QJsonObject device = c["device"].toObject();
      EXPECT_EQ(device["identifiers"].toArray().first().toString(), "qzm_12345678_" + id);
      EXPECT_EQ(device["via_device"].toString(), "qzm_12345678_plant");
      EXPECT_FALSE(device["model"].toString().isEmpty());
    }
  }
  EXPECT_TRUE(held.contains("homeassistant/sensor/qzm_12345678_plant/energy_total/config"));

  // Half past midnight, outside the operating hours: nothing is polled. The totals the broker
  // held are taken away, so only the restarted station can bring them back.
  QStringList totals = {State("plant", "energy_total")};
  for (const QString& id : kInverters) totals << State(id, "energy_total");
  // In MQTT an empty retained payload deletes the message the broker holds for that topic.
  for (const QString& topic : totals) probe.Publish(topic, {}, true);
  // The fake date is the next day, so today's energy has to start again from zero while the
  // lifetime totals carry on.
  station = StartStation(QStringLiteral("2026-06-16 00:30:00"));
  ASSERT_TRUE(probe.WaitFor(
      [&] {
        // The probe's last status is the will's "offline", so "online" can only come from the new
        // station.
        if (probe.latest.value(kStatus) != "online") return false;
        for (const QString& topic : totals)
          if (!probe.latest.contains(topic)) return false;
        return true;
      },
      60000))
      << station->Lines().join('\n').toStdString();
  for (const QString& topic : totals) {
    SCOPED_TRACE(topic.toStdString());
    // Compared as bytes, not as numbers: the restarted station must publish exactly the text it
    // published before the kill.
    EXPECT_EQ(probe.latest.value(topic), held.value(topic));
  }
  for (const QString& id : kInverters) {
    SCOPED_TRACE(id.toStdString());
    // A new day: nothing yet today, and nothing heard at night: no power, and the state is
    // still the one the last answer gave (not the stored list's).
    EXPECT_EQ(probe.latest.value(State(id, "energy_today")), "0");
    EXPECT_EQ(probe.latest.value(State(id, "power")), "0");
    EXPECT_EQ(probe.latest.value(State(id, "available")), "offline");
    EXPECT_EQ(probe.latest.value(State(id, "state")), held.value(State(id, "state")));
  }
  EXPECT_EQ(probe.latest.value(State("plant", "power")), "0");
  // An operator's shutdown says offline itself.
  ASSERT_TRUE(station->Terminate());
  EXPECT_TRUE(probe.WaitFor([&] { return probe.latest.value(kStatus) == "offline"; }));
}

// The retained limit is published before the station starts, so it is delivered upon subscribing.
// The live commands follow once the station is up, each checked by its log line and, if accepted,
// by the frame that reaches the simulator.
TEST_F(PublishEndToEnd, CommandsWithALoginReachTheSimulatorUnlessRefused) {
  const QString password = QStringLiteral("wren-7-lantern");
  MqttBroker broker(QStringLiteral("station"), password);
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  SetMqtt({{"Host", "127.0.0.1"},
           {"Port", QString::number(broker.Port())},
           {"User", "station"},
           {"Password", password},
           {"Commands", "1"}});
  MqttProbe probe(broker.Port(), QStringLiteral("station"), password);
  ASSERT_TRUE(probe.IsConnected());
  // Left on the broker from long ago: it must not act when the station subscribes.
  probe.Publish(State("2001", "limit/set"), "30", true);

  auto station = StartStation(kFakeStart);
  ASSERT_TRUE(station->WaitForLine(QStringLiteral("a retained message is not a command"), 60000))
      << station->Lines().join('\n').toStdString();
  ASSERT_TRUE(station->WaitForLine(QStringLiteral("passed the test"), 30000));

  // A frame is the command byte, the modem ID, the inverter ID and, for a limit, its value in hex:
  // 50 % for 4A02 ends in 32, as 0x32 is 50. Refused commands have a null frame and are judged by
  // the log line alone.
  const struct Case {
    const char* what;
    const char* topic;
    QByteArray payload;
    const char* logged;  // the line that says what became of it
    const char* frame;   // the frame the simulator gets, if any
  } cases[] = {
      {"limit", "4A02/limit/set", "50", "queued", "F1 12 34 56 78 4A 02 32"},
      {"switch off", "D404/power/set", "OFF", "queued", "F4 12 34 56 78 D4 04"},
      {"limit out of range", "2001/limit/set", "150", "a whole number 0-100", nullptr},
      {"not a switch word", "2001/power/set", "maybe", "ON or OFF", nullptr},
      {"unknown inverter", "BEEF/limit/set", "40", "no such inverter", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    probe.Publish(kBase + QLatin1String(c.topic), c.payload, false);
    EXPECT_TRUE(station->WaitForLine(QLatin1String(c.logged), 10000));
    if (c.frame) {
      // "queued" is logged before the frame goes out, so the simulator's log is polled rather than
      // read once.
      EXPECT_TRUE(probe.WaitFor(
          [&] { return !sim_->FrameLog().filter(QLatin1String(c.frame)).isEmpty(); }));
    }
  }
  // Covers both limits aimed at 2001: the retained 30 and the out-of-range 150.
  EXPECT_EQ(sim_->FrameLog().filter(QStringLiteral("F1 12 34 56 78 20 01")), QStringList());
  ASSERT_TRUE(station->Terminate());
  // Looked for after the station has ended, so that its shutdown output is searched as well, on
  // both streams.
  EXPECT_FALSE(station->Lines().join('\n').contains(password));
  EXPECT_FALSE(station->Errors().contains(password));
}

// The modem goes dark while the service patrols: within 20 s the broker says so, every
// inverter is offline with power 0, and the service's log names the loss.
class PatrollingStation : public PublishEndToEnd {
 protected:
  // The constructor runs before SetUp(), which is where patrol_ is read.
  PatrollingStation() { patrol_ = true; }
};

// The modem must first be seen connected and an inverter online; only then do "lost" and "offline"
// prove a change rather than a starting state.
TEST_F(PatrollingStation, TheModemsLossIsOnTheBrokerWithin20Seconds) {
  MqttBroker broker;
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  SetMqtt({{"Host", "127.0.0.1"}, {"Port", QString::number(broker.Port())}});
  MqttProbe probe(broker.Port());
  ASSERT_TRUE(probe.IsConnected());
  auto station = StartStation(kFakeStart);
  ASSERT_TRUE(station->WaitForLine(kCycleDone, 60000)) << station->Lines().join('\n').toStdString();
  const QString modem = QStringLiteral("qzm/") + kModem + QStringLiteral("/modem");
  ASSERT_TRUE(probe.WaitFor([&] { return probe.latest.value(modem) == "connected"; }));
  ASSERT_TRUE(
      probe.WaitFor([&] { return probe.latest.value(State("2001", "available")) == "online"; }));

  // Destroys the simulator while the station keeps running, so its questions stay unanswered from
  // here on. The clock starts right after.
  sim_.reset();
  QElapsedTimer since;
  since.start();
  // Waits longer than the 20 s allowed, so a loss reported at, say, 22 s fails on the measured
  // time below instead of as a bare timeout.
  ASSERT_TRUE(probe.WaitFor([&] { return probe.latest.value(modem) == "lost"; }, 25000));
  EXPECT_LT(since.elapsed(), 20000);
  // Lets the messages sent around "lost" arrive, so the checks below do not depend on the order of
  // the topics.
  probe.Pump(500);
  for (const QString& id : kInverters) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(probe.latest.value(State(id, "available")), "offline");
    EXPECT_EQ(probe.latest.value(State(id, "power")), "0");
  }
  EXPECT_EQ(probe.latest.value(State("plant", "power")), "0");
  EXPECT_TRUE(station->WaitForLine(QStringLiteral("No answer from ZEL-Modem"), 1000))
      << station->Lines().join('\n').toStdString();
}

}  // namespace
}  // namespace qzm::test
