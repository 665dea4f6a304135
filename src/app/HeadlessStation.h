#pragma once
// The station without windows: the same start-up as the window's first show (settings,
// totals, automatic connection), polling and recording as configured, and the exit saves
// when the process is asked to end (SIGINT/SIGTERM, StationServices::ExitWhenIdle).

#include "HeadlessUi.h"
#include "StationServices.h"

#include <QObject>

namespace qzm {

class HeadlessStation : public QObject {
 public:
  HeadlessStation(SharedState& state, StationServices& services, HeadlessUi& ui);

  // Settings load, operating window repair and the automatic connection.
  void Start();

 private:
  SharedState& state_;
  StationServices& services_;
  HeadlessUi& ui_;
};

}  // namespace qzm
