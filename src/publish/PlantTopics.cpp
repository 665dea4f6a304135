/*
 * Turns a modem ID, the settings and a slot's readings into the strings and bytes that go to the
 * broker. One table describes each field, and its names form the last level of state topics and
 * the object level of sensor configs, so a config always points at the topic its value is
 * published on. The topic builders stack on Base() for states and on the discovery prefix for
 * configs, with objectId() tying a node's configs, entities and device together. ConfigNode()
 * reads that shape backwards. Nothing here sends anything or keeps state beyond the settings
 * reference and the modem ID.
 */
#include "PlantTopics.h"

#include "MqttSettings.h"
#include "core/Conversions.h"
#include "core/SharedState.h"
#include "core/TextTable.h"
#include "core/Texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace qzm {

namespace {

// One row per field. The strings are plain pointers, and "absent" is an empty string rather than
// null, because ConfigPayload() looks at the first character of the last three without a null
// check.
struct FieldInfo {
  Field field;
  const char* name;
  const char* caption;
  const char* deviceClass;  // empty: none
  const char* unit;
  const char* stateClass;
};

// Rows stand in the order of the Field enum, since Info() uses the enum value as the index. A
// field inserted into one but not the other would shift every later field to its neighbour's name
// and unit.
constexpr FieldInfo kFields[] = {
    {Field::Power, "power", "Power", "power", "W", "measurement"},
    {Field::EnergyToday, "energy_today", "Energy today", "energy", "kWh", "total_increasing"},
    {Field::EnergyTotal, "energy_total", "Energy total", "energy", "kWh", "total_increasing"},
    {Field::DcVoltage, "dc_voltage", "DC voltage", "voltage", "V", "measurement"},
    {Field::DcCurrent, "dc_current", "DC current", "current", "A", "measurement"},
    {Field::AcVoltage, "ac_voltage", "AC voltage", "voltage", "V", "measurement"},
    {Field::AcCurrent, "ac_current", "AC current", "current", "A", "measurement"},
    {Field::Temperature, "temperature", "Temperature", "temperature", "\u00B0C", "measurement"},
    {Field::Limit, "limit", "Power limit", "", "%", "measurement"},
    {Field::State, "state", "State", "", "", ""},
    {Field::Health, "health", "Health", "", "", ""},
    {Field::InvertersOnline, "inverters_online", "Inverters online", "", "", "measurement"},
    {Field::InvertersLow, "inverters_low", "Inverters low", "", "", "measurement"},
};

const FieldInfo& Info(Field field) {
  return kFields[static_cast<int>(field)];
}

// Slot voltages and currents are integers in ten-thousandths: 2305000 gives 230.5.
double Fixed(Fixed4 value) {
  return static_cast<double>(value) / 10000.0;
}

}  // namespace

QString FieldName(Field field) {
  return QString::fromLatin1(Info(field).name);
}

// Built on first use and then shared, so callers may hold the reference. This list drives states,
// configs and clearing alike: a field missing here is neither announced nor emptied for an
// inverter.
const std::vector<Field>& InverterFields() {
  static const std::vector<Field> all = {Field::Power,     Field::EnergyToday, Field::EnergyTotal,
                                         Field::DcVoltage, Field::DcCurrent,   Field::AcVoltage,
                                         Field::AcCurrent, Field::Temperature, Field::Limit,
                                         Field::State,     Field::Health};
  return all;
}

const std::vector<Field>& PlantFields() {
  static const std::vector<Field> plant = {Field::Power, Field::EnergyToday, Field::EnergyTotal,
                                           Field::InvertersOnline, Field::InvertersLow};
  return plant;
}

// A field not named here counts as not live, so a new reading that needs an answering inverter
// must be added, or its entity stays available while the inverter is silent.
bool IsLiveReading(Field field) {
  switch (field) {
    case Field::Power:
    case Field::DcVoltage:
    case Field::DcCurrent:
    case Field::AcVoltage:
    case Field::AcCurrent:
    case Field::Temperature:
      return true;
    default:
      return false;
  }
}

namespace {

// The kinds of entity we announce, as home automation names them in the config topic.
const char* const kSensor = "sensor";
const char* const kBinarySensor = "binary_sensor";
const char* const kNumber = "number";
const char* const kSwitch = "switch";

// The words must match what is published on the given topic; Entity() repeats them for its
// single-topic form.
QJsonObject Availability(const QString& topic) {
  return {{QStringLiteral("topic"), topic},
          {QStringLiteral("payload_available"), QStringLiteral("online")},
          {QStringLiteral("payload_not_available"), QStringLiteral("offline")}};
}

// What every entity of a node's device has: its name, its id, when it is available and the
// device it belongs to.
QJsonObject Entity(const QString& name, const QString& uniqueId, const QJsonArray& availability,
                   const QJsonObject& device) {
  QJsonObject config{{QStringLiteral("name"), name},
                     {QStringLiteral("unique_id"), uniqueId},
                     {QStringLiteral("device"), device}};
  // One topic is written in the flat form, several as a list with a mode. A plant sensor has only
  // the station's status and takes the first branch; an inverter's power also has its own
  // available topic and takes the second.
  if (availability.size() == 1) {
    const QJsonObject only = availability.first().toObject();
    config.insert(QStringLiteral("availability_topic"), only.value(QStringLiteral("topic")));
    config.insert(QStringLiteral("payload_available"), QStringLiteral("online"));
    config.insert(QStringLiteral("payload_not_available"), QStringLiteral("offline"));
  } else {
    // Both must say online: the station runs, and the inverter answered its last request.
    config.insert(QStringLiteral("availability"), availability);
    config.insert(QStringLiteral("availability_mode"), QStringLiteral("all"));
  }
  return config;
}

}  // namespace

// The settings are kept by reference and must outlive this object. The modem ID is copied and
// trimmed once, so stray blanks never reach a topic, and another modem needs a new object.
PlantTopics::PlantTopics(const MqttSettings& settings, const QString& modemId)
    : settings_(settings), modem_(modemId.trimmed()) {}

QString PlantTopics::Base() const {
  return settings_.topicPrefix + QLatin1Char('/') + modem_;
}

// The same string is the config topic's level, the stem of each unique_id and the device
// identifier. If its form changes, ConfigNode() no longer recognises configs retained under the
// old one.
QString PlantTopics::objectId(const QString& node) const {
  return QStringLiteral("qzm_%1_%2").arg(modem_, node);
}

QString PlantTopics::Status() const {
  return Base() + QStringLiteral("/status");
}

QString PlantTopics::Modem() const {
  return Base() + QStringLiteral("/modem");
}

QString PlantTopics::Recording() const {
  return Base() + QStringLiteral("/recording");
}

QString PlantTopics::State(const QString& node, Field field) const {
  return Base() + QLatin1Char('/') + node + QLatin1Char('/') + FieldName(field);
}

QString PlantTopics::Available(const QString& inverter) const {
  return Base() + QLatin1Char('/') + inverter + QStringLiteral("/available");
}

QString PlantTopics::HealthAttributes(const QString& inverter) const {
  return State(inverter, Field::Health) + QStringLiteral("/attributes");
}

// The component level keeps two entities with the same object apart: an inverter's limit is both a
// sensor and a number, its power both a sensor and a switch.
QString PlantTopics::configTopic(const char* component, const QString& node,
                                 const QString& object) const {
  return settings_.discoveryPrefix + QLatin1Char('/') + QLatin1String(component) +
         QLatin1Char('/') + objectId(node) + QLatin1Char('/') + object + QStringLiteral("/config");
}

QString PlantTopics::Config(const QString& node, Field field) const {
  return configTopic(kSensor, node, FieldName(field));
}

QString PlantTopics::ModemConfig() const {
  return configTopic(kBinarySensor, PlantNode(), QStringLiteral("modem"));
}

QString PlantTopics::LimitConfig(const QString& inverter) const {
  return configTopic(kNumber, inverter, QStringLiteral("limit"));
}

QString PlantTopics::SwitchConfig(const QString& inverter) const {
  return configTopic(kSwitch, inverter, QStringLiteral("power"));
}

// The two wildcards stand for the inverter and the field, so the command topics given in the limit
// and switch configs must keep exactly these levels to be received.
QString PlantTopics::CommandPattern() const {
  return Base() + QStringLiteral("/+/+/set");
}

// Lies under the discovery prefix, not under Base(), and so is a different topic from Status().
QString PlantTopics::DiscoveryStatus() const {
  return settings_.discoveryPrefix + QStringLiteral("/status");
}

// An MQTT wildcard fills a whole level and cannot match just "qzm_<modem>_", so these patterns
// also bring in configs of other devices; ConfigNode() sorts them out.
QStringList PlantTopics::ConfigPatterns() const {
  QStringList patterns;
  for (const char* component : {kSensor, kBinarySensor, kNumber, kSwitch})
    patterns << settings_.discoveryPrefix + QLatin1Char('/') + QLatin1String(component) +
                    QStringLiteral("/+/+/config");
  return patterns;
}

QString PlantTopics::ConfigNode(const QString& topic) const {
  // <discovery>/<component>/qzm_<modem>_<node>/<object>/config
  const QStringList levels = topic.split(QLatin1Char('/'));
  // A discovery prefix may itself contain slashes, which moves the later levels. With "home" first
  // is 1, five levels are expected and the object ID is level 2; with "a/b" first is 2, with six
  // levels and the ID at 3.
  const int first = int(settings_.discoveryPrefix.count(QLatin1Char('/'))) + 1;
  if (levels.size() != first + 4 || levels.last() != QLatin1String("config")) return {};
  // With an empty node this is "qzm_<modem>_", the part all our object IDs share. For modem 12,
  // "qzm_12_plant" yields "plant", while "qzm_34_plant" does not match and yields empty.
  const QString ours = objectId(QString());
  const QString& object = levels.at(first + 1);
  if (!topic.startsWith(settings_.discoveryPrefix + QLatin1Char('/')) || !object.startsWith(ours))
    return {};
  return object.mid(ours.size());
}

// The station-wide Status() and Recording() topics belong to no node and are not in either list,
// so clearing a node leaves them alone.
QStringList PlantTopics::StateTopics(const QString& node) const {
  QStringList topics;
  if (node == PlantNode()) {
    for (Field field : PlantFields()) topics << State(node, field);
    topics << Modem();
    return topics;
  }
  for (Field field : InverterFields()) topics << State(node, field);
  topics << Available(node) << HealthAttributes(node);
  return topics;
}

QStringList PlantTopics::PublishedConfigs(const QString& node, bool commands) const {
  QStringList topics;
  if (node == PlantNode()) {
    for (Field field : PlantFields()) topics << Config(node, field);
    topics << ModemConfig();
    return topics;
  }
  for (Field field : InverterFields()) topics << Config(node, field);
  if (commands) topics << LimitConfig(node) << SwitchConfig(node);
  return topics;
}

// Asks for the command configs whatever the current setting, so that those retained from a run
// with commands on are emptied too.
QStringList PlantTopics::ConfigTopics(const QString& node) const {
  return PublishedConfigs(node, true);
}

QByteArray PlantTopics::ConfigPayload(const QString& node, Field field,
                                      const QString& model) const {
  // Empty table entries leave their key out of the config altogether instead of sending an empty
  // value; State, for example, gets no unit, device class or state class.
  const FieldInfo& info = Info(field);
  const bool plant = node == PlantNode();
  QJsonArray availability{Availability(Status())};
  // A live reading of an inverter that is not heard is not a value: home automation shows it
  // unavailable. The energies and the state stay: they are the station's, not a reading.
  if (!plant && IsLiveReading(field)) availability.append(Availability(Available(node)));
  QJsonObject config =
      Entity(QString::fromUtf8(info.caption), objectId(node) + QLatin1Char('_') + FieldName(field),
             availability, device(node, model));
  config.insert(QStringLiteral("state_topic"), State(node, field));
  if (field == Field::Health)
    config.insert(QStringLiteral("json_attributes_topic"), HealthAttributes(node));
  if (*info.deviceClass) config.insert(QStringLiteral("device_class"), info.deviceClass);
  // The caption and unit are decoded as UTF-8 because the degree sign is not ASCII.
  if (*info.unit)
    config.insert(QStringLiteral("unit_of_measurement"), QString::fromUtf8(info.unit));
  if (*info.stateClass) config.insert(QStringLiteral("state_class"), info.stateClass);
  return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

QByteArray PlantTopics::ModemConfigPayload() const {
  QJsonObject config =
      Entity(QStringLiteral("Modem"), objectId(PlantNode()) + QStringLiteral("_modem"),
             QJsonArray{Availability(Status())}, device(PlantNode(), {}));
  config.insert(QStringLiteral("state_topic"), Modem());
  config.insert(QStringLiteral("payload_on"), QStringLiteral("connected"));
  config.insert(QStringLiteral("payload_off"), QStringLiteral("lost"));
  config.insert(QStringLiteral("device_class"), QStringLiteral("connectivity"));
  return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

// Entities of one node carry the same identifier, which is what groups them under one device. An
// inverter also names the plant's identifier as the device it is reached through. The model
// argument is ignored for the plant.
QJsonObject PlantTopics::device(const QString& node, const QString& model) const {
  const bool plant = node == PlantNode();
  QJsonObject ofNode{
      {QStringLiteral("identifiers"), QJsonArray{objectId(node)}},
      {QStringLiteral("name"),
       plant ? QStringLiteral("Plant %1").arg(modem_) : QStringLiteral("Inverter %1").arg(node)},
      {QStringLiteral("model"), plant ? QStringLiteral("Modem %1").arg(modem_) : model}};
  if (!plant) ofNode.insert(QStringLiteral("via_device"), objectId(PlantNode()));
  return ofNode;
}

// The unique_id ends in "_limit_set" because the limit sensor already uses "_limit". Both show the
// same state topic. Availability is the station's alone, so the control stays usable while the
// inverter is not heard.
QByteArray PlantTopics::LimitConfigPayload(const QString& inverter, const QString& model) const {
  QJsonObject config =
      Entity(QStringLiteral("Set power limit"), objectId(inverter) + QStringLiteral("_limit_set"),
             QJsonArray{Availability(Status())}, device(inverter, model));
  config.insert(QStringLiteral("command_topic"),
                Base() + QLatin1Char('/') + inverter + QStringLiteral("/limit/set"));
  config.insert(QStringLiteral("state_topic"), State(inverter, Field::Limit));
  // The same range as kMinLimitPercent and kMaxLimitPercent, which CheckCommand() enforces; a
  // change to one needs the other.
  config.insert(QStringLiteral("min"), 0);
  config.insert(QStringLiteral("max"), 100);
  config.insert(QStringLiteral("step"), 1);
  config.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("%"));
  return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

QByteArray PlantTopics::SwitchConfigPayload(const QString& inverter, const QString& model) const {
  QJsonObject config =
      Entity(QStringLiteral("Switch"), objectId(inverter) + QStringLiteral("_power_set"),
             QJsonArray{Availability(Status())}, device(inverter, model));
  config.insert(QStringLiteral("command_topic"),
                Base() + QLatin1Char('/') + inverter + QStringLiteral("/power/set"));
  // Commands use upper case while the states below are "On" and "Off", as SlotValue() delivers
  // them; the comparison is by exact text, so the two pairs are not interchangeable.
  config.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
  config.insert(QStringLiteral("payload_off"), QStringLiteral("OFF"));
  // The switch shows the state the station publishes ("Fault" and "Null" are neither).
  config.insert(QStringLiteral("state_topic"), State(inverter, Field::State));
  config.insert(QStringLiteral("state_on"), QStringLiteral("On"));
  config.insert(QStringLiteral("state_off"), QStringLiteral("Off"));
  config.insert(QStringLiteral("device_class"), QStringLiteral("switch"));
  return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

QByteArray Number(double value) {
  // Rounds to four decimals before formatting. The test against 0 also catches a negative zero, so
  // a tiny negative value never goes out as "-0".
  const double rounded = static_cast<double>(NearestEven(value * 10000.0)) / 10000.0;
  QByteArray text = QByteArray::number(rounded == 0 ? 0.0 : rounded, 'f', 4);
  while (text.endsWith('0')) text.chop(1);
  // The fixed four decimals guarantee a dot, which stops the loop before it eats zeros of the
  // whole part: "100.0000" becomes "100." and then "100", and "230.5000" becomes "230.5".
  if (text.endsWith('.')) text.chop(1);
  return text;
}

QByteArray SlotValue(const InverterSlot& s, Field field) {
  switch (field) {
    case Field::Power:
      return Number(s.PowerFive);
    case Field::EnergyToday:
      return Number(s.KwhDay);
    case Field::DcVoltage:
      return Number(Fixed(s.DcVoltage));
    case Field::DcCurrent:
      return Number(Fixed(s.DcCurrent));
    case Field::AcVoltage:
      return Number(Fixed(s.AcVoltage));
    case Field::AcCurrent:
      return Number(Fixed(s.AcCurrent));
    case Field::Temperature:
      return Number(s.Temperature);
    case Field::Limit:
      return Number(s.PowerTrack);
    // The clamp keeps the lookup within four consecutive texts, so a status of 7 reads as 3 and -1
    // as 0. Trimming matters because the switch config compares the exact words.
    case Field::State:
      // The station's own status words, in English whatever the interface language.
      return TextTable::text(Txt::StatusOn + std::clamp(s.InverterStatus, 0, 3), 1)
          .trimmed()
          .toUtf8();
    // These have no value in a slot and give an empty payload. A retained empty message deletes
    // the topic's value, so callers must take them from elsewhere.
    case Field::EnergyTotal:
    case Field::Health:
    case Field::InvertersOnline:
    case Field::InvertersLow:
      break;
  }
  return {};
}

}  // namespace qzm
