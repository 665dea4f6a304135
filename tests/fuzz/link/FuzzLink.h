#pragma once
// A device link over the fuzz plant (FuzzRequests.h), with the calibration files the simulator
// uses and a station that records what it is told. No transport is opened: what a target
// hands over goes straight to the link's own handling.

#include "CalibrationWriter.h"
#include "fuzz/link/FuzzRequests.h"
#include "link/DeviceLink.h"
#include "station/PlantModel.h"
#include "unit/link/LinkTestSupport.h"

#include <QTemporaryDir>

#include <cstdlib>

namespace qzm::fuzz {

inline const Calibration& SimulatorCalibration() {
  static QTemporaryDir home;
  static Calibration cal;
  static const bool loaded = WriteCalibrationSet(home.path()) && cal.LoadCalibration(home.path());
  if (!loaded) std::abort();
  return cal;
}

struct FuzzLink {
  explicit FuzzLink(int protocol) {
    test::EnsureApp();
    shared.ModemID = kModem;
    for (int n = 1; n <= kInverters.size(); ++n) {
      shared.slot(n).InverterID = kInverters[n - 1];
      shared.slot(n).InverterModel = ModelOfID(kInverters[n - 1]);
    }
    shared.MaxInverterNum = static_cast<int>(kInverters.size());
    shared.DayChartFrom = 6;
    shared.DayChartTo = 20;
    shared.iProtocol = protocol;
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 3, 0)));
  }

  SharedState shared;
  Clock clock;
  test::RecordingStation station;
  PlantModel plant{shared, clock, station.Ui(), station};
  DeviceLink link{shared, clock, SimulatorCalibration(), station.Ui(), plant};
};

}  // namespace qzm::fuzz
