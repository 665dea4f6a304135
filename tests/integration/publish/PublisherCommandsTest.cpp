// Broker commands against a real mosquitto: the station decides what becomes of each (the
// publisher only checks the message and logs the outcome), IDs in any case, a flood paced to
// one command per inverter every 2 s, and the command entities offered to home automation.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "PublisherFixture.h"

namespace qzm::test {
namespace {

TEST_F(Publisher, CommandsGoToTheStationWhichDecides) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  settings.commands = true;
  probe.Publish(kBase + "4A07/limit/set", "10", true);
  auto publisher = Start();
  ASSERT_TRUE(probe.WaitFor([&] { return !screen.lines.filter("refused").isEmpty(); }));
  EXPECT_TRUE(
      screen.lines.filter("refused").first().contains("a retained message is not a command"));
  EXPECT_EQ(calls, QStringList());
  probe.Publish(kBase + "4A07/limit/set", {}, true);

  using O = CommandOutcome;
  const struct Case {
    const char* what;
    const char* topic;
    QByteArray payload;
    CommandOutcome station;  // what the station makes of it
    const char* call;        // what reaches the station, nullptr: nothing
    const char* logged;      // in the status line
  } cases[] = {
      {"limit", "4A07/limit/set", "40", O::Queued, "limit 4A07 40", "queued"},
      {"limit 0", "2000/limit/set", "0", O::Queued, "limit 2000 0", "queued"},
      {"switch on", "2000/power/set", "ON", O::Queued, "switch 2000 on", "queued"},
      {"switch off", "D0FF/power/set", "off", O::Queued, "switch D0FF off", "queued"},
      {"lower-case ID", "d0ff/limit/set", "55", O::Queued, "limit D0FF 55", "queued"},
      {"lower-case switch", "4a07/power/set", "ON", O::Queued, "switch 4A07 on", "queued"},
      {"outside the hours", "4A07/limit/set", "40", O::OutsideHours, "limit 4A07 40",
       "refused: outside the operating hours (6:00-20:00)"},
      {"not connected", "4A07/power/set", "OFF", O::NotConnected, "switch 4A07 off",
       "refused: the station is not connected"},
      {"busy", "2000/limit/set", "40", O::Busy, "limit 2000 40", "refused: the link is busy"},
      {"not for this inverter", "2000/limit/set", "40", O::Invalid, "limit 2000 40",
       "refused: the station does not take this value"},
      {"refused otherwise", "2000/power/set", "ON", O::Refused, "switch 2000 on",
       "refused: refused by the station"},
      {"over 100", "4A07/limit/set", "101", O::Queued, nullptr, "0-100"},
      {"not a number", "4A07/limit/set", "half", O::Queued, nullptr, "0-100"},
      {"a NUL inside the number", "4A07/limit/set", QByteArray::fromHex("350030"), O::Queued,
       nullptr, "0-100"},
      {"not a switch word", "4A07/power/set", "1", O::Queued, nullptr, "ON or OFF"},
      {"not a command", "4A07/state/set", "On", O::Queued, nullptr, "only limit/set and power/set"},
      {"unknown inverter", "ABCD/limit/set", "40", O::Queued, nullptr, "no such inverter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock.advance(PlantPublisher::kCommandSpacingMs);  // each one on its own
    outcome = c.station;
    calls.clear();
    const qsizetype before = screen.lines.size();
    probe.Publish(kBase + c.topic, c.payload, false);
    ASSERT_TRUE(probe.WaitFor([&] { return screen.lines.size() > before; }));
    EXPECT_TRUE(screen.lines.last().contains(QLatin1String(c.logged)))
        << screen.lines.last().toStdString();
    EXPECT_TRUE(screen.lines.last().contains(kBase + c.topic)) << screen.lines.last().toStdString();
    EXPECT_EQ(calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList());
  }
}

// Anyone who may publish can send a burst (a slider dragged, a script in a loop): one command
// per inverter goes through every 2 s, each of the others is refused and said.
TEST_F(Publisher, AFloodOfCommandsIsPacedPerInverter) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  settings.commands = true;
  auto publisher = Start();
  const qsizetype before = screen.lines.size();
  for (int i = 0; i < 12; ++i) {
    // The IDs in either case are the same inverter.
    const QString topic = kBase + (i % 2 ? "4a07" : "4A07") + "/limit/set";
    probe.Publish(topic, QByteArray::number(40 + i), false);
    clock.advance(150);  // 1.8 s in all
    if (i == 5) probe.Publish(kBase + "2000/power/set", "OFF", false);
  }
  ASSERT_TRUE(probe.WaitFor([&] { return screen.lines.size() >= before + 13; }));
  probe.Pump(200);
  EXPECT_EQ(calls, (QStringList{"limit 4A07 40", "switch 2000 off"}));
  const QStringList refused = screen.lines.mid(before).filter("refused");
  ASSERT_EQ(refused.size(), 11);
  for (const QString& line : refused) {
    EXPECT_TRUE(line.contains("at most one command every 2 s for inverter 4A07"))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QRegularExpression(kBase + "4[aA]07/limit/set")))
        << line.toStdString();
  }

  // Once 2 s have passed since the one that went through, the next one goes.
  clock.advance(PlantPublisher::kCommandSpacingMs);
  calls.clear();
  probe.Publish(kBase + "4A07/limit/set", "75", false);
  ASSERT_TRUE(probe.WaitFor([&] { return !calls.isEmpty(); }));
  EXPECT_EQ(calls, QStringList{"limit 4A07 75"});
}

// With commands on, each inverter's device offers a number for its limit and a switch, on the
// command topics the publisher listens to; with commands off there are none, and those an
// earlier run left are taken away.
TEST_F(Publisher, CommandEntitiesAreOfferedOnlyWithCommands) {
  ASSERT_TRUE(broker.IsReady()) << broker.Error().toStdString();
  const QString number = kDiscovery + "number/qzm_12345678_%1/limit/config";
  const QString onOff = kDiscovery + "switch/qzm_12345678_%1/power/config";
  for (bool commands : {true, false}) {
    SCOPED_TRACE(commands ? "Commands=1" : "Commands=0");
    settings.commands = commands;
    auto publisher = Start();
    probe.Pump(500);
    const QMap<QString, QByteArray> held = Held();
    for (const char* id : {"4A07", "2000", "D0FF"}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(held.keys().filter(kConfigs + id + "/").size(), 11);
      ASSERT_EQ(held.contains(number.arg(id)), commands);
      ASSERT_EQ(held.contains(onOff.arg(id)), commands);
      if (!commands) continue;
      const QJsonObject limit = QJsonDocument::fromJson(held.value(number.arg(id))).object();
      EXPECT_EQ(limit["command_topic"].toString(), kBase + id + "/limit/set");
      EXPECT_EQ(limit["state_topic"].toString(), kBase + id + "/limit");
      EXPECT_EQ(limit["min"].toInt(), 0);
      EXPECT_EQ(limit["max"].toInt(), 100);
      EXPECT_EQ(limit["unit_of_measurement"].toString(), "%");
      const QJsonObject power = QJsonDocument::fromJson(held.value(onOff.arg(id))).object();
      EXPECT_EQ(power["command_topic"].toString(), kBase + id + "/power/set");
      EXPECT_EQ(power["payload_on"].toString(), "ON");
      EXPECT_EQ(power["payload_off"].toString(), "OFF");
      EXPECT_EQ(power["state_topic"].toString(), kBase + id + "/state");
      EXPECT_EQ(power["state_on"].toString(), "On");
      for (const QJsonObject& c : {limit, power}) {
        EXPECT_EQ(c["availability_topic"].toString(), kBase + "status");
        EXPECT_EQ(c["device"].toObject()["identifiers"].toArray().first().toString(),
                  QStringLiteral("qzm_12345678_") + id);
      }
    }
    publisher->Stop();
  }
}

}  // namespace
}  // namespace qzm::test
