#pragma once
// The station's link against the device simulator on loopback: the small plant with linear
// calibration in a temporary installation, a recording station seam, and the simulator the
// test starts.

#include "LinkTestSupport.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "link/DeviceLink.h"
#include "support/SimProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qzm::test {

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
  }

  QTemporaryDir home;
  Calibration calibration;
  SharedState shared;
  Clock clock;
  RecordingStation station;
  DeviceLink link{shared, clock, calibration, station.Ui(), station};
  std::unique_ptr<SimProcess> sim;
};

}  // namespace qzm::test
