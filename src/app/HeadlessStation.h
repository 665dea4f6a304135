#pragma once
// The station without windows: the station's start-up (settings, totals, automatic
// connection), polling and recording as configured, and the exit saves when the process is
// asked to end (SIGINT/SIGTERM, Station::WhenNoSaveRuns).

#include "HeadlessUi.h"
#include "station/Startup.h"
#include "station/Station.h"

#include <QObject>

namespace qzm {

class HeadlessStation : public QObject, public SessionControl, private StartupView {
 public:
  HeadlessStation(SharedState& state, Station& services, HeadlessUi& ui);

  // The station's start-up, told in the log. False when the system database could not be
  // read (the error has been shown).
  bool Start();
  // The confirmed exit: status list, databases, link.
  void Exit();

  // Session: drop the link; end the process as after a signal.
  void DisconnectModem() override;
  void RequestClose() override;

 private:
  void LoadFailed(const QString& error) override;

  SharedState& state_;
  Station& services_;
  HeadlessUi& ui_;
};

}  // namespace qzm
