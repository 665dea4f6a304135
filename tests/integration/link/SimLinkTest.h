#pragma once
// The station's link against the device simulator on loopback: the small plant with linear
// calibration in a temporary installation, a recording station seam, and the simulator the
// test starts.

#include "LinkTestSupport.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "link/DeviceLink.h"
#include "station/PlantModel.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qzm::test {

// Lets events run until pred holds or timeoutMs pass; with drive, also runs it between rounds
// (ticking the executor, so time-outs of 300 ticks pass without waiting 3 s each).
inline bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 10000,
                    const std::function<void()>& drive = {}) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (drive) {
      QThread::msleep(1);
      drive();
    }
  }
  return true;
}

class SimLinkTest : public ::testing::Test {
 protected:
  // 15 June 2026 at `now`, the poll boundary started a minute before, no patrol.
  explicit SimLinkTest(const QTime& now) {
    EnsureApp();
    EXPECT_TRUE(WriteLinearCalibration(home.path()));
    EXPECT_TRUE(calibration.LoadCalibration(home.path()));
    SetUpSmallPlant(shared);
    shared.bAutoPatrol = false;
    shared.HostIP = "127.0.0.1";
    clock.set(QDateTime(QDate(2026, 6, 15), now));
    shared.LastSaveDate = clock.today();
    shared.LastSaveHour = now.hour();
    shared.LastSaveMinute = now.minute() - 1;
    ListConnectFailures(link, station);
  }

  QTemporaryDir home;
  Calibration calibration;
  SharedState shared;
  Clock clock;
  RecordingStation station;
  PlantModel plant{shared, clock, station.Ui(), station};
  DeviceLink link{shared, clock, calibration, station.Ui(), plant};
  std::unique_ptr<SimProcess> sim;
};

}  // namespace qzm::test
