#pragma once
// The message-broker front end: publishes the plant as the station records it and hands the
// broker's commands to the station's use cases, like any other front end.

#include "StationEvents.h"
#include "publish/PlantPublisher.h"

#include <memory>

namespace qzm {

class Station;

class StationPublisher : public StationEvents {
 public:
  StationPublisher(Station& station, const MqttSettings& settings, const SharedState& state,
                   Clock& clock, MessageUi& log);
  ~StationPublisher() override;

  void PlantLoaded() override;
  void InverterListChanged() override;
  void CycleRecorded() override;
  void RecordingChanged() override;
  void ModemChanged() override;
  void DayBegan() override;
  void HealthChanged() override;
  void Ending() override;

 private:
  std::unique_ptr<PlantPublisher> publisher_;
};

}  // namespace qzm
