/*
 * Joins a PlantPublisher to the station in both directions: lambdas give it past energy, the link
 * state and the plant commands, while station events start it, notify it and stop it.
 */
#include "StationPublisher.h"

#include "Station.h"
#include "storage/PastEnergy.h"

namespace qzm {

StationPublisher::StationPublisher(Station& station, const MqttSettings& settings,
                                   const SharedState& state, Clock& clock, MessageUi& log) {
  PlantPublisher::Plant plant;
  // While a save runs the answer is false without any read. The error text is dropped, so the
  // publisher learns only that there is no result.
  plant.pastEnergy = [&station, &state](const QDate& day, QHash<QString, double>* kwh) {
    QString error;
    return !station.saveRunning() &&
           ReadPastInverterEnergy(station.dataModule(), state, day, kwh, &error);
  };
  plant.linkConnected = [&station] { return station.isConnected(); };
  plant.limitPower = [&station](const QString& id, int percent) {
    station.limitPower(id, percent);
  };
  plant.switchInverter = [&station](const QString& id, bool on) { station.switchInverter(id, on); };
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
void StationPublisher::Ending() {
  publisher_->Stop();
}

}  // namespace qzm
