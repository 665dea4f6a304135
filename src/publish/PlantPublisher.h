#pragma once
// Publishes the plant to a message broker: after each recorded cycle and on every (re)connect,
// the retained state topics and, with discovery on, one retained config per sensor; removed
// inverters' configs and states are cleared. With commands on, limit and power commands from
// the broker go to the link's manual queue under the control panel's rules.
//
// Its input is narrow: it is told that a cycle was recorded or that the inverter list changed,
// reads the shared state, and reaches the recorded history and the link only through Plant.

#include "MqttClient.h"
#include "MqttSettings.h"
#include "PlantTopics.h"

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
    std::function<bool()> linkConnected;
    // The control panel's commands: each goes to the manual queue, a status read follows.
    std::function<void(const QString& inverterId, int percent)> limitPower;
    std::function<void(const QString& inverterId, bool on)> switchInverter;
    std::function<RecordingFigures()> recording;
  };

  // How long after connecting configs left on the broker are looked for.
  static constexpr int kLeftoverSweepMs = 5000;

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

  MqttClient* Client() { return client_.get(); }

 private:
  void makeClient();
  void onConnected();
  void onMessage(const QString& topic, const QByteArray& payload, bool retained);
  void onCommand(const QString& topic, const QByteArray& payload, bool retained);
  void refuse(const QString& topic, const QByteArray& payload, const QString& reason);

  void publishConfigs();
  void publishStates();
  void publishRecording();
  void clearRemoved();
  // The energy of the days before the day KwhDay belongs to; false while it is not known.
  bool pastEnergyCurrent();
  void publish(const QString& topic, const QByteArray& payload);
  // energy_total never goes down on the broker, whatever happens in between.
  void publishTotal(const QString& node, double kwh);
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
  QDate pastDay_;            // pastKwh_ holds the days before this one
  QHash<QString, double> pastKwh_;
  QHash<QString, double> publishedTotal_;
  QTimer pastRetry_;  // the history was busy: the totals follow a moment later
};

}  // namespace qzm
