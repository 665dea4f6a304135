#include "PlantPublisher.h"

#include "core/Calibration.h"
#include "core/Clock.h"
#include "core/Conversions.h"
#include "core/SharedState.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "core/ui/MessageUi.h"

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

}  // namespace

PlantPublisher::PlantPublisher(const MqttSettings& settings, const SharedState& state, Clock& clock,
                               MessageUi& log, Plant plant, QObject* parent)
    : QObject(parent),
      settings_(settings),
      state_(state),
      clock_(clock),
      log_(log),
      plant_(std::move(plant)) {
  pastRetry_.setSingleShot(true);
  pastRetry_.setInterval(1000);
  connect(&pastRetry_, &QTimer::timeout, this, &PlantPublisher::publishStates);
}

PlantPublisher::~PlantPublisher() {
  Stop();
}

void PlantPublisher::Start() {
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
            log_.AddStatusLog(
                TextTable::fill(LangText(state_, Txt::BrokerFailed),
                                {{QStringLiteral("h%"), where},
                                 {QStringLiteral("e%"), reason},
                                 {QStringLiteral("s%"), QString::number(retryInMs / 1000)}}),
                LogColour::Red);
          });
  connect(client_.get(), &MqttClient::messageReceived, this, &PlantPublisher::onMessage);
  client_->Start();
}

void PlantPublisher::onConnected() {
  publish(topics_->Status(), kOnline.toUtf8());
  if (settings_.discovery) {
    // Our configs left from earlier runs come back as retained messages, and those of inverters
    // no longer in the list are cleared. They come at once: the subscription ends soon, so our
    // own configs and other devices' do not keep coming back to us.
    const QString configs = settings_.discoveryPrefix + QStringLiteral("/sensor/+/+/config");
    client_->Subscribe(configs);
    QTimer::singleShot(kLeftoverSweepMs, client_.get(),
                       [client = client_.get(), configs] { client->Unsubscribe(configs); });
    client_->Subscribe(topics_->DiscoveryStatus());
    publishConfigs();
  }
  if (settings_.commands) client_->Subscribe(topics_->CommandPattern());
  publishStates();
  publishRecording();
}

void PlantPublisher::RecordingChanged() {
  publishRecording();
}

void PlantPublisher::publishRecording() {
  if (!client_ || !client_->IsConnected() || modem_.isEmpty() || !plant_.recording) return;
  const RecordingFigures figures = plant_.recording();
  const QString topic = topics_->Recording();
  publish(topic, figures.behind ? QByteArrayLiteral("behind") : QByteArrayLiteral("ok"));
  publish(topic + QStringLiteral("/waiting"), QByteArray::number(figures.waiting));
  publish(topic + QStringLiteral("/oldest"),
          figures.oldest.isValid() ? figures.oldest.toString(Qt::ISODate).toUtf8() : QByteArray());
}

void PlantPublisher::CycleRecorded() {
  publishStates();
}

void PlantPublisher::InverterListChanged() {
  if (!started_) return;
  if (state_.ModemID.trimmed() != modem_) {
    // Everything lives under the modem ID: the old plant is taken off and a new client made.
    for (const QString& node : announced_ + QSet<QString>{PlantNode()})
      for (Field field : InverterFields()) {
        if (settings_.discovery) publish(topics_->Config(node, field), {});
        publish(topics_->State(node, field), {});
      }
    announced_.clear();
    publishedTotal_.clear();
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
  for (int n = 1; n <= state_.MaxInverterNum; ++n)
    if (!state_.slot(n).InverterID.trimmed().isEmpty())
      ids.insert(state_.slot(n).InverterID.trimmed());
  return ids;
}

void PlantPublisher::publish(const QString& topic, const QByteArray& payload) {
  if (client_) client_->Publish(topic, payload, true);
}

void PlantPublisher::publishConfigs() {
  if (!client_ || !client_->IsConnected() || modem_.isEmpty()) return;
  for (Field field : PlantFields())
    publish(topics_->Config(PlantNode(), field), topics_->ConfigPayload(PlantNode(), field, {}));
  for (int n = 1; n <= state_.MaxInverterNum; ++n) {
    const InverterSlot& s = state_.slot(n);
    const QString id = s.InverterID.trimmed();
    if (id.isEmpty()) continue;
    announced_.insert(id);
    for (Field field : InverterFields())
      publish(topics_->Config(id, field),
              topics_->ConfigPayload(id, field, ModelName(s.InverterModel)));
  }
}

void PlantPublisher::clearRemoved() {
  const QSet<QString> listed = listedInverters();
  for (const QString& node : QSet<QString>(announced_)) {
    if (node == PlantNode() || listed.contains(node)) continue;
    for (Field field : InverterFields()) {
      if (settings_.discovery) publish(topics_->Config(node, field), {});
      publish(topics_->State(node, field), {});
    }
    announced_.remove(node);
    publishedTotal_.remove(node);
  }
}

bool PlantPublisher::pastEnergyCurrent() {
  const QDate day = state_.LastSaveDate;
  if (!day.isValid()) return false;
  if (pastDay_ == day) return true;
  QHash<QString, double> kwh;
  if (!plant_.pastEnergy || !plant_.pastEnergy(day, &kwh)) return false;
  pastKwh_ = kwh;
  pastDay_ = day;
  return true;
}

void PlantPublisher::publishTotal(const QString& node, double kwh) {
  const auto last = publishedTotal_.constFind(node);
  if (last != publishedTotal_.constEnd() && Number(kwh).toDouble() < *last) return;
  publishedTotal_.insert(node, Number(kwh).toDouble());
  publish(topics_->State(node, Field::EnergyTotal), Number(kwh));
}

void PlantPublisher::publishStates() {
  if (!client_ || !client_->IsConnected() || modem_.isEmpty()) return;
  const bool totals = pastEnergyCurrent();
  if (!totals) pastRetry_.start();

  double plantPower = 0;
  bool anyAnswered = false;
  for (int n = 1; n <= state_.MaxInverterNum; ++n) {
    const InverterSlot& s = state_.slot(n);
    const QString id = s.InverterID.trimmed();
    if (id.isEmpty()) continue;
    announced_.insert(id);
    // An inverter that did not answer its chart-data read in the last cycle has nothing new:
    // its readings stay as last published instead of dropping to zeros.
    const bool answered = !s.PowerFiveStr.isEmpty() && s.InverterStatus != StatusFault;
    if (answered) {
      anyAnswered = true;
      // Summed as the plant's history row sums them: fixed point, rounded at each step.
      plantPower = static_cast<double>(NearestEven(plantPower + s.PowerFive * 10000.0));
    }
    for (Field field : InverterFields()) {
      if (IsLiveReading(field) && !answered) continue;
      if (field == Field::EnergyTotal) {
        if (totals) publishTotal(id, pastKwh_.value(id) + s.KwhDay);
        continue;
      }
      publish(topics_->State(id, field), SlotValue(s, field));
    }
  }
  if (anyAnswered) publish(topics_->State(PlantNode(), Field::Power), Number(plantPower / 10000.0));
  publish(topics_->State(PlantNode(), Field::EnergyToday), Number(state_.PlantKwhDay));
  publishTotal(PlantNode(), state_.PlantKwhAll);
}

void PlantPublisher::onMessage(const QString& topic, const QByteArray& payload, bool retained) {
  if (topic == topics_->DiscoveryStatus()) {
    // Home automation came back: it needs the configs again.
    if (payload == kOnline.toUtf8()) publishConfigs();
    return;
  }
  const QString configStart =
      settings_.discoveryPrefix + QStringLiteral("/sensor/qzm_") + modem_ + QLatin1Char('_');
  if (topic.startsWith(configStart) && topic.endsWith(QStringLiteral("/config"))) {
    // One of ours, left from an earlier run (or our own echo).
    const QString node = topic.mid(configStart.size()).section(QLatin1Char('/'), 0, 0);
    if (payload.isEmpty() || node == PlantNode() || announced_.contains(node)) return;
    announced_.insert(node);
    clearRemoved();
    return;
  }
  if (settings_.commands && topic.startsWith(topics_->Base() + QLatin1Char('/')) &&
      topic.endsWith(QStringLiteral("/set")))
    onCommand(topic, payload, retained);
}

void PlantPublisher::refuse(const QString& topic, const QByteArray& payload,
                            const QString& reason) {
  log_.AddStatusLog(TextTable::fill(LangText(state_, Txt::CommandRefused),
                                    {{QStringLiteral("t%"), topic},
                                     {QStringLiteral("v%"), Shown(payload)},
                                     {QStringLiteral("r%"), reason}}),
                    LogColour::Red);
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
  const int slot = FindInverter(state_, id);
  if (slot < 1 || slot > state_.MaxInverterNum)
    return refuse(topic, payload, LangText(state_, Txt::RefuseUnknownInverter));
  const QString text = QString::fromUtf8(payload).trimmed();
  int percent = -1;
  bool on = false;
  bool ok = false;
  if (what == QLatin1String("limit")) {
    percent = text.toInt(&ok);
    ok = ok && percent >= 0 && percent <= 100;
  } else if (what == QLatin1String("power")) {
    on = text.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    ok = on || text.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0;
  } else {
    return refuse(topic, payload, LangText(state_, Txt::RefuseNotCommand));
  }
  if (!ok) return refuse(topic, payload, LangText(state_, Txt::RefuseBadValue));
  if (!plant_.linkConnected || !plant_.linkConnected())
    return refuse(topic, payload, LangText(state_, Txt::RefuseNotConnected));
  const int hour = clock_.now().time().hour();
  if (!state_.InOperatingHours(hour))
    return refuse(topic, payload,
                  TextTable::fill(LangText(state_, Txt::RefuseOutsideHours),
                                  {{QStringLiteral("f%"), QString::number(state_.DayChartFrom)},
                                   {QStringLiteral("t%"), QString::number(state_.DayChartTo)}}));
  if (percent >= 0)
    plant_.limitPower(state_.slot(slot).InverterID, percent);
  else
    plant_.switchInverter(state_.slot(slot).InverterID, on);
  log_.AddStatusLog(
      TextTable::fill(LangText(state_, Txt::CommandQueued),
                      {{QStringLiteral("t%"), topic}, {QStringLiteral("v%"), Shown(payload)}}),
      LogColour::Green);
}

}  // namespace qzm
