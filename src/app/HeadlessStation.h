#pragma once
// The station without windows: the same start-up as the window's first show (settings,
// totals, automatic connection), polling and recording as configured, and the exit saves
// when the process is asked to end (SIGINT/SIGTERM, StationServices::WhenNoSaveRuns).

#include "HeadlessUi.h"
#include "StationServices.h"

#include <QObject>

namespace qzm {

class HeadlessStation : public QObject, public SessionControl {
 public:
  HeadlessStation(SharedState& state, StationServices& services, HeadlessUi& ui);

  // Settings load, operating window repair and the automatic connection. False when the
  // system database could not be read (the error has been shown).
  bool Start();
  // The confirmed exit: status list, databases, link.
  void Exit();

  // Session: drop the link; end the process as after a signal.
  void DisconnectModem() override;
  void RequestClose() override;

 private:
  SharedState& state_;
  StationServices& services_;
  HeadlessUi& ui_;
};

}  // namespace qzm
