#pragma once
// What the plant looks like on the broker: the topics, the values as plain numbers, and the
// discovery configs that make each value an entity with its device in home automation.
//
//   <prefix>/<modem>/status                     online / offline (the station; its will)
//   <prefix>/<modem>/modem                      connected / lost (the modem answers)
//   <prefix>/<modem>/recording                  ok / behind (the history and the polling)
//   <prefix>/<modem>/recording/waiting          cycles not yet in the history
//   <prefix>/<modem>/recording/oldest           the oldest of them (yyyy-MM-ddThh:mm:ss)
//   <prefix>/<modem>/plant/<field>              power, energy_today, energy_total,
//                                               inverters_online, inverters_low
//   <prefix>/<modem>/<inverter>/<field>         all fields below
//   <prefix>/<modem>/<inverter>/available       online / offline (its last request answered)
//   <prefix>/<modem>/<inverter>/health          ok / low / dead / intermittent / unknown
//   <prefix>/<modem>/<inverter>/health/attributes  its reason, ratio to its peers, peers, days
//   <prefix>/<modem>/<inverter>/limit/set       command: 0..100 (the ID in any case)
//   <prefix>/<modem>/<inverter>/power/set       command: ON / OFF
//   <discovery>/sensor/qzm_<modem>_<inverter or plant>/<field>/config
//   <discovery>/binary_sensor/qzm_<modem>_plant/modem/config      connectivity of the modem
//   <discovery>/number/qzm_<modem>_<inverter>/limit/config        with commands on
//   <discovery>/switch/qzm_<modem>_<inverter>/power/config        with commands on

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QJsonObject;

namespace qzm {

struct MqttSettings;
struct InverterSlot;

enum class Field {
  Power,
  EnergyToday,
  EnergyTotal,
  DcVoltage,
  DcCurrent,
  AcVoltage,
  AcCurrent,
  Temperature,
  Limit,
  State,
  Health,
  InvertersOnline,
  InvertersLow
};

// The topic level of a field ("energy_today").
QString FieldName(Field field);
const std::vector<Field>& InverterFields();
const std::vector<Field>& PlantFields();
// Readings an inverter only has when it answered: never published from a silent one, and
// unavailable in home automation while it is not heard.
bool IsLiveReading(Field field);

// "plant" for the plant's own topics.
inline QString PlantNode() {
  return QStringLiteral("plant");
}

class PlantTopics {
 public:
  PlantTopics(const MqttSettings& settings, const QString& modemId);

  QString Base() const;  // <prefix>/<modem>
  QString Status() const;
  QString Modem() const;
  QString Recording() const;  // with "/waiting" and "/oldest" below it
  // node: an inverter ID or PlantNode().
  QString State(const QString& node, Field field) const;
  QString Available(const QString& inverter) const;
  QString HealthAttributes(const QString& inverter) const;
  QString Config(const QString& node, Field field) const;
  QString ModemConfig() const;
  QString LimitConfig(const QString& inverter) const;
  QString SwitchConfig(const QString& inverter) const;
  QString CommandPattern() const;  // <prefix>/<modem>/+/+/set
  QString DiscoveryStatus() const;
  // Every config of ours that could be on the broker, one pattern per kind of entity.
  QStringList ConfigPatterns() const;
  // The node of one of our configs (any kind); empty for a topic that is not one.
  QString ConfigNode(const QString& topic) const;

  // Every state topic and every config topic a node can have on the broker (what clearing it
  // empties), and the configs it has with or without commands.
  QStringList StateTopics(const QString& node) const;
  QStringList ConfigTopics(const QString& node) const;
  QStringList PublishedConfigs(const QString& node, bool commands) const;

  // The discovery config of one sensor; `model` names an inverter's model (empty: the plant).
  QByteArray ConfigPayload(const QString& node, Field field, const QString& model) const;
  QByteArray ModemConfigPayload() const;
  QByteArray LimitConfigPayload(const QString& inverter, const QString& model) const;
  QByteArray SwitchConfigPayload(const QString& inverter, const QString& model) const;

 private:
  QString objectId(const QString& node) const;
  QString configTopic(const char* component, const QString& node, const QString& object) const;
  QJsonObject device(const QString& node, const QString& model) const;

  const MqttSettings& settings_;
  QString modem_;
};

// A value as the broker gets it: a plain number with a dot, at most four decimals, no
// trailing zeros ("230.5", "0", "12.3456").
QByteArray Number(double value);

// The value of a field of an inverter slot (energy_total and health are not the slot's: see the
// publisher).
QByteArray SlotValue(const InverterSlot& slot, Field field);

}  // namespace qzm
