#pragma once
// Publishes the plant to a message broker as the station knows it: after each recorded cycle,
// when the modem comes or goes, when the day begins and on every (re)connect, the retained
// state topics and, with discovery on, one retained config per entity; removed inverters'
// configs and states are cleared. With commands on, limit and power commands from the broker
// go to the station, which decides what becomes of them; the publisher only paces them.
//
// Its input is narrow: it is told what happened, reads the shared state, and reaches the
// recorded history and the station only through Plant. It decides nothing about the plant:
// whether an inverter answered is its slot's `heard`, whether the modem answers is Plant's.

#include "MqttClient.h"
#include "MqttSettings.h"
#include "PlantTopics.h"
#include "core/CommandOutcome.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

namespace qzm {

class Clock;
class MessageUi;
class SharedState;
struct InverterSlot;
struct PlantHealthSnapshot;

class PlantPublisher : public QObject {
  Q_OBJECT
 public:
  // Whether the history keeps up with the polling, as the station decides it.
  struct RecordingFigures {
    bool behind = false;
    int waiting = 0;
    QDateTime oldest;
  };
  struct Plant {
    // Each inverter's recorded energy of the days before `day` (kWh by inverter ID), from the
    // year files; false when the history cannot be read just now (asked again later).
    std::function<bool(const QDate& day, QHash<QString, double>* kwh)> pastEnergy;
    // The modem answers (the station's judgement).
    std::function<bool()> modemAnswering;
    // The control panel's commands, as the station takes them: what became of each.
    std::function<CommandOutcome(const QString& inverterId, int percent)> limitPower;
    std::function<CommandOutcome(const QString& inverterId, bool on)> switchInverter;
    std::function<RecordingFigures()> recording;
    // The station's last judgement of each inverter's health (nullptr: none yet).
    std::function<const PlantHealthSnapshot*()> health;
  };

  // How long after connecting configs left on the broker are looked for.
  static constexpr int kLeftoverSweepMs = 5000;
  // How long after connecting the retained totals are waited for at most (they come at once;
  // a broker that does not let us read our own topics never sends them).
  static constexpr int kFloorWaitMs = 3000;
  // One command per inverter in this time; the rest are refused.
  static constexpr int kCommandSpacingMs = 2000;

  PlantPublisher(const MqttSettings& settings, const SharedState& state, Clock& clock,
                 MessageUi& log, Plant plant, QObject* parent = nullptr);
  ~PlantPublisher() override;

  // Connects (and keeps reconnecting) once the settings and the list are loaded.
  void Start();
  // "offline" is published and the connection ends.
  void Stop();

  // A poll cycle was recorded: its values go out.
  void CycleRecorded();
  // The inverter list (or the modem ID) changed: configs and states follow it.
  void InverterListChanged();
  // Whether the history keeps up changed: the recording topics follow it.
  void RecordingChanged();
  // The modem began or stopped answering; the inverters' heard states have followed it.
  void ModemChanged();
  // Local midnight passed and the station restarted the day totals at 0.
  void DayBegan();
  // The station judged the plant's health again.
  void HealthChanged();

  // One message from the broker, as the client hands it over (the commands, the retained
  // totals, configs left on the broker, home automation's and our own status).
  void HandleMessage(const QString& topic, const QByteArray& payload, bool retained);

  MqttClient* Client() { return client_.get(); }

 private:
  void makeClient();
  void onConnected();
  void onLeftoverConfig(const QString& topic, const QString& node);
  void onRetainedTotal(const QString& node, const QByteArray& payload);
  void floorsKnown();
  void onCommand(const QString& topic, const QByteArray& payload, bool retained);
  void refuse(const QString& topic, const QByteArray& payload, const QString& reason);
  QString outcomeReason(CommandOutcome outcome) const;

  void publishConfigs();
  void publishStates();
  void publishTotals();
  void publishRecording();
  void publishHealth();
  void clearRemoved();
  // Every state and config topic of the node gets an empty retained message, once.
  void clearNode(const QString& node);
  // The energy of the days before the day KwhDay belongs to; false while it is not known.
  bool pastEnergyCurrent();
  void publish(const QString& topic, const QByteArray& payload);
  // energy_total never goes below what this run saw on the broker or published itself.
  void publishTotal(const QString& node, double kwh);
  bool connected() const;
  QSet<QString> listedInverters() const;

  const MqttSettings settings_;
  const SharedState& state_;
  Clock& clock_;
  MessageUi& log_;
  Plant plant_;
  QString modem_;
  std::unique_ptr<PlantTopics> topics_;
  std::unique_ptr<MqttClient> client_;
  bool started_ = false;

  QSet<QString> announced_;  // nodes whose configs or states are on the broker
  QSet<QString> cleared_;    // nodes cleared this run: what is left of them is not cleared again
  QDate pastDay_;            // pastKwh_ holds the days before this one
  QHash<QString, double> pastKwh_;
  // Per node the highest energy_total seen retained on the broker or published this run.
  QHash<QString, double> totalFloor_;
  bool floorsKnown_ = false;  // the broker's retained totals of this connection are in
  QTimer floorWait_;
  // The day began and no cycle ran since: the plant is not polled at night, so the evening's
  // last power would stand until dawn.
  bool dayWithoutCycle_ = false;
  QHash<QString, QDateTime> lastCommand_;  // by inverter ID as listed
  QTimer pastRetry_;                       // the history was busy: the totals follow a moment later
};

}  // namespace qzm
