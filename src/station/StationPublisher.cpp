/*
 * Connects the station to a PlantPublisher in both directions. The constructor hands the publisher
 * callbacks that query or command the station at the moment they are called, and the event methods
 * pass the station's events on to it. PlantLoaded starts the publisher and Ending stops it, while
 * the object itself lives until this one is destroyed. The callbacks hold the station by
 * reference, so it must outlive the publisher.
 */
#include "StationPublisher.h"

#include "Station.h"

namespace qzm {

StationPublisher::StationPublisher(Station& station, const MqttSettings& settings,
                                   const SharedState& state, Clock& clock, MessageUi& log) {
  PlantPublisher::Plant plant;
  // What is recorded and what waits in the journal: the journaled cycles will be recorded.
  plant.pastEnergy = [&station](const QDate& day, QHash<QString, double>* kwh) {
    QString error;
    // While a save runs this gives false without touching the recorder; the error text is dropped,
    // so the caller learns only that there is no result.
    return !station.saveRunning() && station.recorder().PastInverterEnergy(day, kwh, &error);
  };
  plant.recording = [&station] {
    const RecordingStatus& s = station.recording();
    return PlantPublisher::RecordingFigures{s.behind, s.waiting, s.oldest};
  };
  plant.modemAnswering = [&station] { return station.modemAnswering(); };
  plant.limitPower = [&station](const QString& id, int percent) {
    return station.limitPower(id, percent);
  };
  plant.switchInverter = [&station](const QString& id, bool on) {
    return station.switchInverter(id, on);
  };
  plant.health = [&station] { return &station.health().snapshot(); };
  publisher_ = std::make_unique<PlantPublisher>(settings, state, clock, log, plant);
}

StationPublisher::~StationPublisher() = default;

void StationPublisher::PlantLoaded() {
  publisher_->Start();
}
void StationPublisher::InverterListChanged() {
  publisher_->InverterListChanged();
}
void StationPublisher::CycleRecorded() {
  publisher_->CycleRecorded();
}
void StationPublisher::RecordingChanged() {
  publisher_->RecordingChanged();
}
void StationPublisher::ModemChanged() {
  publisher_->ModemChanged();
}
void StationPublisher::DayBegan() {
  publisher_->DayBegan();
}
void StationPublisher::HealthChanged() {
  publisher_->HealthChanged();
}
void StationPublisher::Ending() {
  publisher_->Stop();
}

}  // namespace qzm
