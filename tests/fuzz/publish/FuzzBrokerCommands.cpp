// The broker's command messages, through the publisher as the client hands them over.
// Property: a command reaches the station only from a message that is not retained, on
// <prefix>/<modem>/<inverter>/limit/set with a whole number 0..100 or .../power/set with ON or
// OFF (any case), for a listed inverter (its ID in any case, handed on as listed), at most one
// per inverter every two seconds; such a command always reaches it; every other message
// reaches nothing. Messages on other topics (totals, configs, statuses) never crash it.
#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "fuzz/link/FuzzInput.h"
#include "fuzz/support/FuzzCheck.h"
#include "publish/PlantPublisher.h"

#include <QCoreApplication>
#include <QHash>

using namespace qzm;
using namespace qzm::fuzz;

namespace {

const QStringList kListed = {"4A07", "2000", "D0FF"};

void EnsureApp() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

struct Call {
  QString inverter;
  int percent = -1;  // -1: a switch
  bool on = false;
};

// The whole number 0..100 a limit payload says, or -1.
int Percent(const QString& text) {
  QString digits = text;
  if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
    digits = digits.mid(1);
  if (digits.isEmpty()) return -1;
  int value = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    value = std::min(1000, value * 10 + (c.unicode() - '0'));
  }
  if (text.startsWith(QLatin1Char('-')) && value != 0) return -1;
  return value <= 100 ? value : -1;
}

// ON or OFF in any case: 1, 0, or -1 for anything else.
int Switch(const QString& text) {
  const auto is = [&](const char* word) {
    const QString w = QLatin1String(word);
    if (text.size() != w.size()) return false;
    for (qsizetype i = 0; i < w.size(); ++i)
      if (text[i] != w[i] && text[i] != w[i].toLower()) return false;
    return true;
  };
  return is("ON") ? 1 : is("OFF") ? 0 : -1;
}

// The listed ID an inverter level names, or nothing.
QString Listed(const QString& level) {
  for (const QString& id : kListed)
    if (level.size() == id.size() && level.toUpper() == id && level.toLower() == id.toLower())
      return id;
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApp();
  FuzzInput in(data, size);
  SharedState state;
  state.ModemID = "12345678";
  for (int n = 1; n <= kListed.size(); ++n) state.slot(n).InverterID = kListed[n - 1];
  state.MaxInverterNum = static_cast<int>(kListed.size());
  Clock clock;
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(10, 5)));
  SilentScreen log;
  MqttSettings settings;
  settings.commands = true;
  const QString prefixes[] = {"qzm", "home/solar", ""};
  settings.topicPrefix = prefixes[in.Byte() % 3];
  const QString base = settings.topicPrefix + "/12345678/";

  QList<Call> calls;
  CommandOutcome outcome = CommandOutcome::Queued;
  PlantPublisher::Plant plant;
  plant.limitPower = [&](const QString& id, int percent) {
    calls.append({id, percent, false});
    return outcome;
  };
  plant.switchInverter = [&](const QString& id, bool on) {
    calls.append({id, -1, on});
    return outcome;
  };
  PlantPublisher publisher(settings, state, clock, log, plant);
  QHash<QString, QDateTime> last;  // the last command that reached the station, by inverter

  while (!in.Empty()) {
    const int how = in.Byte();
    const bool retained = how & 1;
    outcome = static_cast<CommandOutcome>((how >> 1) % 6);
    clock.advance((how >> 4) * 250);
    const QString levelA = QString::fromUtf8(in.Piece());
    const QByteArray payload = in.Piece();
    // Mostly the shapes of our own topics, with levels from the input.
    const QString topics[] = {
        levelA,
        base + levelA,
        base + levelA + "/limit/set",
        base + levelA + "/power/set",
        base + kListed[how % 3] + "/limit/set",
        base + kListed[how % 3].toLower() + "/power/set",
        settings.discoveryPrefix + "/sensor/qzm_12345678_" + levelA + "/power/config",
        base + levelA + "/energy_total",
    };
    const QString topic = topics[in.Byte() % 8];

    calls.clear();
    publisher.HandleMessage(topic, payload, retained);

    // What the message asks for, by the rules above.
    const QStringList levels = topic.mid(base.size()).split(QLatin1Char('/'));
    const bool shaped = topic.startsWith(base) && levels.size() == 3 && levels[2] == "set";
    const QString id = shaped ? Listed(levels[0]) : QString();
    const QString text = QString::fromUtf8(payload).trimmed();
    const int percent = shaped && levels[1] == "limit" ? Percent(text) : -1;
    const int on = shaped && levels[1] == "power" ? Switch(text) : -1;
    const auto previous = last.constFind(id);
    const bool paced = previous != last.constEnd() && previous->msecsTo(clock.now()) < 2000;
    const bool command = !retained && !id.isEmpty() && (percent >= 0 || on >= 0) && !paced;

    FUZZ_CHECK(calls.size() <= 1, "one message reached the station more than once");
    FUZZ_CHECK(calls.isEmpty() || command, "a message that is no command reached the station");
    FUZZ_CHECK(!command || calls.size() == 1, "a command did not reach the station");
    if (!command) continue;
    last.insert(id, clock.now());
    const Call& c = calls.first();
    FUZZ_CHECK(c.inverter == id, "the command reached another inverter than its topic's");
    FUZZ_CHECK(c.percent == percent && (percent >= 0 || c.on == (on == 1)),
               "the command reached the station with another value than its payload's");
  }
  return 0;
}
