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

struct FieldInfo {
  Field field;
  const char* name;
  const char* caption;
  const char* deviceClass;  // empty: none
  const char* unit;
  const char* stateClass;
};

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
};

const FieldInfo& Info(Field field) {
  return kFields[static_cast<int>(field)];
}

double Fixed(Fixed4 value) {
  return static_cast<double>(value) / 10000.0;
}

}  // namespace

QString FieldName(Field field) {
  return QString::fromLatin1(Info(field).name);
}

const std::vector<Field>& InverterFields() {
  static const std::vector<Field> all = {
      Field::Power,     Field::EnergyToday, Field::EnergyTotal, Field::DcVoltage, Field::DcCurrent,
      Field::AcVoltage, Field::AcCurrent,   Field::Temperature, Field::Limit,     Field::State};
  return all;
}

const std::vector<Field>& PlantFields() {
  static const std::vector<Field> plant = {Field::Power, Field::EnergyToday, Field::EnergyTotal};
  return plant;
}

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

PlantTopics::PlantTopics(const MqttSettings& settings, const QString& modemId)
    : settings_(settings), modem_(modemId.trimmed()) {}

QString PlantTopics::Base() const {
  return settings_.topicPrefix + QLatin1Char('/') + modem_;
}

QString PlantTopics::objectId(const QString& node) const {
  return QStringLiteral("qzm_%1_%2").arg(modem_, node);
}

QString PlantTopics::Status() const {
  return Base() + QStringLiteral("/status");
}

QString PlantTopics::Recording() const {
  return Base() + QStringLiteral("/recording");
}

QString PlantTopics::State(const QString& node, Field field) const {
  return Base() + QLatin1Char('/') + node + QLatin1Char('/') + FieldName(field);
}

QString PlantTopics::Config(const QString& node, Field field) const {
  return settings_.discoveryPrefix + QStringLiteral("/sensor/") + objectId(node) +
         QLatin1Char('/') + FieldName(field) + QStringLiteral("/config");
}

QString PlantTopics::CommandPattern() const {
  return Base() + QStringLiteral("/+/+/set");
}

QString PlantTopics::DiscoveryStatus() const {
  return settings_.discoveryPrefix + QStringLiteral("/status");
}

QByteArray PlantTopics::ConfigPayload(const QString& node, Field field,
                                      const QString& model) const {
  const FieldInfo& info = Info(field);
  const bool plant = node == PlantNode();
  QJsonObject device{
      {QStringLiteral("identifiers"), QJsonArray{objectId(node)}},
      {QStringLiteral("name"),
       plant ? QStringLiteral("Plant %1").arg(modem_) : QStringLiteral("Inverter %1").arg(node)},
      {QStringLiteral("model"), plant ? QStringLiteral("Modem %1").arg(modem_) : model}};
  if (!plant) device.insert(QStringLiteral("via_device"), objectId(PlantNode()));
  QJsonObject config{
      {QStringLiteral("name"), QString::fromUtf8(info.caption)},
      {QStringLiteral("unique_id"), objectId(node) + QLatin1Char('_') + FieldName(field)},
      {QStringLiteral("state_topic"), State(node, field)},
      {QStringLiteral("availability_topic"), Status()},
      {QStringLiteral("payload_available"), QStringLiteral("online")},
      {QStringLiteral("payload_not_available"), QStringLiteral("offline")},
      {QStringLiteral("device"), device},
  };
  if (*info.deviceClass) config.insert(QStringLiteral("device_class"), info.deviceClass);
  if (*info.unit)
    config.insert(QStringLiteral("unit_of_measurement"), QString::fromUtf8(info.unit));
  if (*info.stateClass) config.insert(QStringLiteral("state_class"), info.stateClass);
  return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

QByteArray Number(double value) {
  const double rounded = static_cast<double>(NearestEven(value * 10000.0)) / 10000.0;
  QByteArray text = QByteArray::number(rounded == 0 ? 0.0 : rounded, 'f', 4);
  while (text.endsWith('0')) text.chop(1);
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
    case Field::State:
      // The station's own status words, in English whatever the interface language.
      return TextTable::text(Txt::StatusOn + std::clamp(s.InverterStatus, 0, 3), 1)
          .trimmed()
          .toUtf8();
    case Field::EnergyTotal:
      break;
  }
  return {};
}

}  // namespace qzm
