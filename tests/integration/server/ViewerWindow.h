#pragma once
// The viewer's window on a viewer installation, as `qzmstation --viewer` puts it together:
// the services and the main window on the installation's configuration, shown once (the
// first show loads the settings; a viewer never connects).

#include <memory>

#include "core/CalibratedPower.h"
#include "core/Calibration.h"
#include "station/Station.h"
#include "station/StationConfig.h"
#include "ui/main/TMainForm.h"

namespace qzm::test {

struct ViewerWindow {
  ViewerWindow(const QString& home, const QDateTime& now) : config(ReadStationConfig(home)) {
    config.installation.Viewer = true;
    clock.set(now);
    loaded = calibration.LoadCalibration(config.installation.HomeDir);
    services = std::make_unique<Station>(state, config, clock, calibration);
    window =
        std::make_unique<TMainForm>(state, config, *services, clock, CalibratedPower(calibration));
    services->Build(window->Ui(), *window);
    window->show();
  }

  SharedState state;
  StationConfig config;
  Clock clock;
  Calibration calibration;
  bool loaded = false;  // the calibration
  std::unique_ptr<Station> services;
  std::unique_ptr<TMainForm> window;
};

}  // namespace qzm::test
