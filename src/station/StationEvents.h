#pragma once
// What a front end that follows the plant without a screen of its own (the broker publisher)
// hears from the station. It reaches the station's use cases through StationActions.

namespace qzm {

class StationEvents {
 public:
  virtual ~StationEvents() = default;
  // The settings and the inverter list are read: the plant is known.
  virtual void PlantLoaded() {}
  // The inverter list, the modem ID or the whole system was replaced.
  virtual void InverterListChanged() {}
  // A poll cycle was completed and recorded.
  virtual void CycleRecorded() {}
  // The plant's health was judged again (Station::health()).
  virtual void HealthChanged() {}
  // Whether the history keeps up with the polling changed (Station::recording()).
  virtual void RecordingChanged() {}
  // The modem began or stopped answering (Station::modemAnswering()); the inverters' Heard
  // states have followed it.
  virtual void ModemChanged() {}
  // Local midnight passed: the day totals (the plant's and every inverter's) started again
  // at 0.
  virtual void DayBegan() {}
  // The exit saves begin: nothing more is sent to the plant.
  virtual void Ending() {}
};

}  // namespace qzm
