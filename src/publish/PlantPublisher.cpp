#include "PlantPublisher.h"

#include "core/Calibration.h"
#include "core/Clock.h"
#include "core/Conversions.h"
#include "core/SharedState.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "core/health/HealthWords.h"
#include "core/health/PlantHealthSnapshot.h"
#include "core/ui/MessageUi.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace qzm {

namespace {

const QString kOnline = QStringLiteral("online");
const QString kOffline = QStringLiteral("offline");

// A payload as the status log shows it: short, one line.
QString Shown(const QByteArray& payload) {
  QString text = QString::fromUtf8(payload.left(32)).simplified();
  if (payload.size() > 32) text += QStringLiteral("...");
  return text;
}

// The slot of a listed inverter, its ID in any case (home automation and people type lower
// case); 0 when it is not in the list.
int ListedSlot(const SharedState& state, const QString& id) {
  if (id.isEmpty()) return 0;
  for (int n = 1; n <= state.MaxInverterNum; ++n)
    if (state.slot(n).InverterID.trimmed().compare(id, Qt::CaseInsensitive) == 0) return n;
  return 0;
}

}  // namespace

PlantPublisher::PlantPublisher(const MqttSettings& settings, const SharedState& state, Clock& clock,
                               MessageUi& log, Plant plant, QObject* parent)
    : QObject(parent),
      settings_(settings),
      state_(state),
      clock_(clock),
      log_(log),
      plant_(std::move(plant)),
      modem_(state.ModemID.trimmed()),
      topics_(std::make_unique<PlantTopics>(settings_, modem_)) {
  pastRetry_.setSingleShot(true);
  pastRetry_.setInterval(1000);
  connect(&pastRetry_, &QTimer::timeout, this, &PlantPublisher::publishTotals);
  floorWait_.setSingleShot(true);
  floorWait_.setInterval(kFloorWaitMs);
  connect(&floorWait_, &QTimer::timeout, this, &PlantPublisher::floorsKnown);
}

PlantPublisher::~PlantPublisher() {
  Stop();
}

void PlantPublisher::Start() {
  // A second Start keeps the running client and only brings the topics up to date.
  if (started_) return InverterListChanged();
  started_ = true;
  makeClient();
}

void PlantPublisher::Stop() {
  if (client_) client_->Stop(kOffline);
  started_ = false;
}

void PlantPublisher::makeClient() {
  modem_ = state_.ModemID.trimmed();
  topics_ = std::make_unique<PlantTopics>(settings_, modem_);
  client_.reset();
  if (modem_.isEmpty()) return;  // nothing to publish under until the modem ID is set
  client_ = std::make_unique<MqttClient>(settings_, QStringLiteral("qzmstation-") + modem_,
                                         topics_->Status(), kOffline);
  const QString where = QStringLiteral("%1:%2").arg(settings_.host).arg(settings_.port);
  connect(client_.get(), &MqttClient::connected, this, [this, where] {
    log_.AddStatusLog(
        TextTable::fill(LangText(state_, Txt::BrokerConnected), {{QStringLiteral("h%"), where}}),
        LogColour::Green);
    onConnected();
  });
  connect(client_.get(), &MqttClient::connectionFailed, this,
          [this, where](const QString& reason, int retryInMs) {
            floorWait_.stop();
            log_.AddStatusLog(
                TextTable::fill(LangText(state_, Txt::BrokerFailed),
                                {{QStringLiteral("h%"), where},
                                 {QStringLiteral("e%"), reason},
                                 {QStringLiteral("s%"), QString::number(retryInMs / 1000)}}),
                LogColour::Red);
          });
  connect(client_.get(), &MqttClient::messageReceived, this, &PlantPublisher::HandleMessage);
  client_->Start();
}

bool PlantPublisher::connected() const {
  return client_ && client_->IsConnected() && !modem_.isEmpty();
}

void PlantPublisher::onConnected() {
  // The totals the broker holds come back as retained messages before the echo of our own
  // status (the broker answers in order): until then no total goes out, so none goes below
  // what home automation already has (a shorter history here, a restored installation).
  floorsKnown_ = false;
  client_->Subscribe(topics_->State(QStringLiteral("+"), Field::EnergyTotal));
  client_->Subscribe(topics_->Status());
  publish(topics_->Status(), kOnline.toUtf8());
  floorWait_.start();
  if (settings_.discovery) {
    // Our configs left from earlier runs come back as retained messages, and those of inverters
    // no longer in the list are cleared. They come at once: the subscriptions end soon, so our
    // own configs and other devices' do not keep coming back to us.
    const QStringList configs = topics_->ConfigPatterns();
    for (const QString& pattern : configs) client_->Subscribe(pattern);
    QTimer::singleShot(kLeftoverSweepMs, client_.get(), [client = client_.get(), configs] {
      for (const QString& pattern : configs) client->Unsubscribe(pattern);
    });
    client_->Subscribe(topics_->DiscoveryStatus());
    publishConfigs();
  }
  if (settings_.commands) client_->Subscribe(topics_->CommandPattern());
  publishStates();
  publishRecording();
}

void PlantPublisher::floorsKnown() {
  floorWait_.stop();
  if (floorsKnown_ || !connected()) return;
  floorsKnown_ = true;
  client_->Unsubscribe(topics_->State(QStringLiteral("+"), Field::EnergyTotal));
  client_->Unsubscribe(topics_->Status());
  publishTotals();
}

void PlantPublisher::RecordingChanged() {
  publishRecording();
}

void PlantPublisher::publishRecording() {
  if (!connected() || !plant_.recording) return;
  const RecordingFigures figures = plant_.recording();
  const QString topic = topics_->Recording();
  publish(topic, figures.behind ? QByteArrayLiteral("behind") : QByteArrayLiteral("ok"));
  publish(topic + QStringLiteral("/waiting"), QByteArray::number(figures.waiting));
  publish(topic + QStringLiteral("/oldest"),
          figures.oldest.isValid() ? figures.oldest.toString(Qt::ISODate).toUtf8() : QByteArray());
}

void PlantPublisher::CycleRecorded() {
  dayWithoutCycle_ = false;
  publishStates();
}

void PlantPublisher::ModemChanged() {
  publishStates();
}

void PlantPublisher::DayBegan() {
  // Yesterday is among the days before today now: the past energy is read again.
  pastDay_ = QDate();
  // No cycle runs at midnight (the operating window starts at 1:00 at the earliest): the power
  // is 0 until the first one of the day.
  dayWithoutCycle_ = true;
  publishStates();
}

void PlantPublisher::InverterListChanged() {
  if (!started_) return;
  if (state_.ModemID.trimmed() != modem_) {
    // Everything lives under the modem ID: the old plant is taken off and a new client made.
    for (const QString& node : announced_ + QSet<QString>{PlantNode()}) clearNode(node);
    announced_.clear();
    cleared_.clear();
    totalFloor_.clear();
    lastCommand_.clear();
    if (client_) client_->Stop(kOffline);
    makeClient();
    return;
  }
  pastDay_ = QDate();  // the history may have changed with the list: read again
  clearRemoved();
  if (settings_.discovery) publishConfigs();
  publishStates();
}

QSet<QString> PlantPublisher::listedInverters() const {
  QSet<QString> ids;
  // Slots are numbered from 1, and an empty ID marks a slot without an inverter.
  for (int n = 1; n <= state_.MaxInverterNum; ++n)
    if (!state_.slot(n).InverterID.trimmed().isEmpty())
      ids.insert(state_.slot(n).InverterID.trimmed());
  return ids;
}

void PlantPublisher::publish(const QString& topic, const QByteArray& payload) {
  if (client_) client_->Publish(topic, payload, true);
}

void PlantPublisher::publishConfigs() {
  if (!connected()) return;
  for (Field field : PlantFields())
    publish(topics_->Config(PlantNode(), field), topics_->ConfigPayload(PlantNode(), field, {}));
  publish(topics_->ModemConfig(), topics_->ModemConfigPayload());
  for (int n = 1; n <= state_.MaxInverterNum; ++n) {
    const InverterSlot& s = state_.slot(n);
    const QString id = s.InverterID.trimmed();
    if (id.isEmpty()) continue;
    announced_.insert(id);
    cleared_.remove(id);
    const QString model = ModelName(s.InverterModel);
    for (Field field : InverterFields())
      publish(topics_->Config(id, field), topics_->ConfigPayload(id, field, model));
    if (settings_.commands) {
      publish(topics_->LimitConfig(id), topics_->LimitConfigPayload(id, model));
      publish(topics_->SwitchConfig(id), topics_->SwitchConfigPayload(id, model));
    }
  }
}

void PlantPublisher::clearNode(const QString& node) {
  for (const QString& topic : topics_->StateTopics(node)) publish(topic, {});
  if (settings_.discovery)
    for (const QString& topic : topics_->ConfigTopics(node)) publish(topic, {});
  announced_.remove(node);
  cleared_.insert(node);
  totalFloor_.remove(node);
}

void PlantPublisher::clearRemoved() {
  const QSet<QString> listed = listedInverters();
  for (const QString& node : QSet<QString>(announced_))
    if (node != PlantNode() && !listed.contains(node)) clearNode(node);
}

bool PlantPublisher::pastEnergyCurrent() {
  const QDate day = state_.LastSaveDate;
  if (!day.isValid()) return false;
  // The history is read once for each save date and then kept. After a failed read pastDay_ and
  // pastKwh_ stay as they were, so the next call tries again.
  if (pastDay_ == day) return true;
  QHash<QString, double> kwh;
  if (!plant_.pastEnergy || !plant_.pastEnergy(day, &kwh)) return false;
  pastKwh_ = kwh;
  pastDay_ = day;
  return true;
}

void PlantPublisher::publishTotal(const QString& node, double kwh) {
  double value = Number(kwh).toDouble();
  const auto floor = totalFloor_.constFind(node);
  // Published at the floor rather than left out: a broker that lost its retained messages
  // gets the value back.
  if (floor != totalFloor_.constEnd() && value < *floor) value = *floor;
  totalFloor_.insert(node, value);
  publish(topics_->State(node, Field::EnergyTotal), Number(value));
}

void PlantPublisher::publishTotals() {
  if (!connected() || !floorsKnown_) return;
  if (pastEnergyCurrent()) {
    for (int n = 1; n <= state_.MaxInverterNum; ++n) {
      const InverterSlot& s = state_.slot(n);
      const QString id = s.InverterID.trimmed();
      if (!id.isEmpty()) publishTotal(id, pastKwh_.value(id) + s.KwhDay);
    }
  } else {
    pastRetry_.start();
  }
  publishTotal(PlantNode(), state_.PlantKwhAll);
}

void PlantPublisher::publishStates() {
  if (!connected()) return;
  const bool modem = plant_.modemAnswering && plant_.modemAnswering();
  publish(topics_->Modem(), modem ? QByteArrayLiteral("connected") : QByteArrayLiteral("lost"));

  double plantPower = 0;
  for (int n = 1; n <= state_.MaxInverterNum; ++n) {
    const InverterSlot& s = state_.slot(n);
    const QString id = s.InverterID.trimmed();
    if (id.isEmpty()) continue;
    announced_.insert(id);
    cleared_.remove(id);
    // Only an answer is a reading: an inverter that is silent, or not heard yet in this run,
    // produces nothing now, and its last readings are not repeated as if they were current.
    const bool answering = s.heard == Heard::Answering;
    publish(topics_->Available(id), (answering ? kOnline : kOffline).toUtf8());
    const bool powered = answering && !dayWithoutCycle_;
    if (powered)
      // Summed as the plant's history row sums them: fixed point, rounded at each step.
      plantPower = static_cast<double>(NearestEven(plantPower + s.PowerFive * 10000.0));
    for (Field field : InverterFields()) {
      if (field == Field::EnergyTotal || field == Field::Health) continue;  // their own
      if (field == Field::Power) {
        publish(topics_->State(id, field), powered ? SlotValue(s, field) : Number(0));
        continue;
      }
      if (IsLiveReading(field) && !answering) continue;
      // The state after a restart is the stored list's until the inverter is heard.
      if (field == Field::State && s.heard == Heard::NotYet) continue;
      publish(topics_->State(id, field), SlotValue(s, field));
    }
  }
  publish(topics_->State(PlantNode(), Field::Power), Number(plantPower / 10000.0));
  publish(topics_->State(PlantNode(), Field::EnergyToday), Number(state_.PlantKwhDay));
  publish(topics_->State(PlantNode(), Field::InvertersOnline), Number(InvertersOnline(state_)));
  publishTotals();
  publishHealth();
}

void PlantPublisher::HealthChanged() {
  publishHealth();
}

void PlantPublisher::publishHealth() {
  const PlantHealthSnapshot* health = plant_.health ? plant_.health() : nullptr;
  if (!connected() || !health || !health->judged) return;
  // The reasons in English whatever the interface language, as the states are.
  SystemSettings english = state_;
  english.iLanguage = 1;
  const QSet<QString> listed = listedInverters();
  for (size_t i = 0; i < health->inverters.size(); ++i) {
    const InverterHealth& h = health->inverters[i];
    if (!listed.contains(h.id.trimmed())) continue;
    publish(topics_->State(h.id, Field::Health), HealthClassName(h.cls).toUtf8());
    QJsonObject attributes{{QStringLiteral("reason"), HealthReasonText(english, h, health->rules)},
                           {QStringLiteral("ratio"), Number(h.ratio).toDouble()},
                           {QStringLiteral("peers"), h.peerCount},
                           {QStringLiteral("judged_days"), h.judgedDays}};
    if (i < health->ageing.size()) {
      // How the panel ages: this month so far against the same days a year before.
      const InverterAgeing& a = health->ageing[i];
      attributes.insert(QStringLiteral("month_peak_w"), Number(a.peakW).toDouble());
      attributes.insert(QStringLiteral("month_energy_kwh"), Number(a.kwh).toDouble());
      if (a.peakWLastYear && a.kwhLastYear) {
        attributes.insert(QStringLiteral("last_year_peak_w"), Number(*a.peakWLastYear).toDouble());
        attributes.insert(QStringLiteral("last_year_energy_kwh"),
                          Number(*a.kwhLastYear).toDouble());
      }
    }
    publish(topics_->HealthAttributes(h.id),
            QJsonDocument(attributes).toJson(QJsonDocument::Compact));
  }
  publish(topics_->State(PlantNode(), Field::InvertersLow), Number(health->low));
}

void PlantPublisher::HandleMessage(const QString& topic, const QByteArray& payload, bool retained) {
  if (topic == topics_->DiscoveryStatus()) {
    // Home automation came back: it needs the configs again.
    if (payload == kOnline.toUtf8()) publishConfigs();
    return;
  }
  if (topic == topics_->Status()) {
    // Our own status, passed on live after every retained total of the subscription.
    if (!retained && payload == kOnline.toUtf8()) floorsKnown();
    return;
  }
  const QString configNode = topics_->ConfigNode(topic);
  if (!configNode.isEmpty()) {
    // Only what was on the broker when we subscribed was left by an earlier run; what comes
    // live is our own echo.
    if (retained && !payload.isEmpty()) onLeftoverConfig(topic, configNode);
    return;
  }
  const QString base = topics_->Base() + QLatin1Char('/');
  if (!topic.startsWith(base)) return;
  const QStringList levels = topic.mid(base.size()).split(QLatin1Char('/'));
  if (levels.size() == 2 && levels.at(1) == FieldName(Field::EnergyTotal)) {
    if (retained && !payload.isEmpty()) onRetainedTotal(levels.at(0), payload);
    return;
  }
  if (settings_.commands && topic.endsWith(QStringLiteral("/set")))
    onCommand(topic, payload, retained);
}

void PlantPublisher::onLeftoverConfig(const QString& topic, const QString& node) {
  if (node == PlantNode() || listedInverters().contains(node)) {
    // A node we publish, with an entity it no longer has (the command entities after
    // Commands=0).
    if (!topics_->PublishedConfigs(node, settings_.commands).contains(topic)) publish(topic, {});
    return;
  }
  // An inverter taken off the list: all of it goes, once, however many of its configs come.
  if (!cleared_.contains(node)) clearNode(node);
}

void PlantPublisher::onRetainedTotal(const QString& node, const QByteArray& payload) {
  if (floorsKnown_) return;
  if (node != PlantNode() && !listedInverters().contains(node)) {
    // Left by an inverter no longer in the list (with discovery off nothing else shows it).
    if (!cleared_.contains(node)) clearNode(node);
    return;
  }
  bool ok = false;
  const double kwh = payload.trimmed().toDouble(&ok);
  if (!ok) return;
  const auto floor = totalFloor_.constFind(node);
  if (floor == totalFloor_.constEnd() || kwh > *floor) totalFloor_.insert(node, kwh);
}

void PlantPublisher::refuse(const QString& topic, const QByteArray& payload,
                            const QString& reason) {
  log_.AddStatusLog(TextTable::fill(LangText(state_, Txt::CommandRefused),
                                    {{QStringLiteral("t%"), topic},
                                     {QStringLiteral("v%"), Shown(payload)},
                                     {QStringLiteral("r%"), reason}}),
                    LogColour::Red);
}

QString PlantPublisher::outcomeReason(CommandOutcome outcome) const {
  switch (outcome) {
    case CommandOutcome::NotConnected:
      return LangText(state_, Txt::RefuseNotConnected);
    case CommandOutcome::OutsideHours:
      return TextTable::fill(LangText(state_, Txt::RefuseOutsideHours),
                             {{QStringLiteral("f%"), QString::number(state_.DayChartFrom)},
                              {QStringLiteral("t%"), QString::number(state_.DayChartTo)}});
    case CommandOutcome::Invalid:
      return LangText(state_, Txt::BrokerValueRefused);
    case CommandOutcome::Busy:
      return LangText(state_, Txt::BrokerLinkBusy);
    case CommandOutcome::Refused:
    case CommandOutcome::Queued:
      break;
  }
  return LangText(state_, Txt::BrokerRefused);
}

void PlantPublisher::onCommand(const QString& topic, const QByteArray& payload, bool retained) {
  // <prefix>/<modem>/<inverter>/<limit|power>/set
  const QStringList levels = topic.split(QLatin1Char('/'));
  if (levels.size() != topics_->Base().count(QLatin1Char('/')) + 4)
    return refuse(topic, payload, LangText(state_, Txt::RefuseNotCommand));
  const QString id = levels.value(levels.size() - 3);
  const QString what = levels.value(levels.size() - 2);
  // A retained command would act again on every connect, long after it was meant.
  if (retained) return refuse(topic, payload, LangText(state_, Txt::RefuseRetained));
  const int slot = ListedSlot(state_, id);
  if (slot < 1) return refuse(topic, payload, LangText(state_, Txt::RefuseUnknownInverter));
  const QString text = QString::fromUtf8(payload).trimmed();
  int percent = -1;
  bool on = false;
  bool ok = false;
  if (what == QLatin1String("limit")) {
    // A whole number and nothing after it: the number parser stops at a NUL byte, and would
    // read "5", NUL, "0" as 5.
    static const QRegularExpression whole(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (whole.match(text).hasMatch()) percent = text.toInt(&ok);
    ok = ok && percent >= 0 && percent <= 100;
  } else if (what == QLatin1String("power")) {
    on = text.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    ok = on || text.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0;
  } else {
    return refuse(topic, payload, LangText(state_, Txt::RefuseNotCommand));
  }
  if (!ok) return refuse(topic, payload, LangText(state_, Txt::RefuseBadValue));

  // Anyone who may publish can send a flood; the link's manual queue is the operator's too.
  const QString listed = state_.slot(slot).InverterID.trimmed();
  const QDateTime now = clock_.now();
  const auto last = lastCommand_.constFind(listed);
  if (last != lastCommand_.constEnd()) {
    const qint64 since = last->msecsTo(now);
    if (since >= 0 && since < kCommandSpacingMs)
      return refuse(
          topic, payload,
          TextTable::fill(LangText(state_, Txt::BrokerPacing),
                          {{QStringLiteral("i%"), listed},
                           {QStringLiteral("s%"), QString::number(kCommandSpacingMs / 1000)}}));
  }
  lastCommand_.insert(listed, now);

  const CommandOutcome outcome =
      percent >= 0
          ? (plant_.limitPower ? plant_.limitPower(listed, percent) : CommandOutcome::Refused)
          : (plant_.switchInverter ? plant_.switchInverter(listed, on) : CommandOutcome::Refused);
  if (outcome != CommandOutcome::Queued) return refuse(topic, payload, outcomeReason(outcome));
  log_.AddStatusLog(
      TextTable::fill(LangText(state_, Txt::CommandQueued),
                      {{QStringLiteral("t%"), topic}, {QStringLiteral("v%"), Shown(payload)}}),
      LogColour::Green);
}

}  // namespace qzm
