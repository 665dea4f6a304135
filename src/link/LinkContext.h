#pragma once
// The services and state every part of the link works on, created once by DeviceLink.

#include "CommandQueues.h"
#include "LinkState.h"
#include "PlantUpdates.h"
#include "core/Calibration.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/StationUi.h"
#include "core/Texts.h"

#include <QTimer>

#include <functional>

namespace qzm {

class Transport;

struct LinkContext {
  LinkContext(SharedState& s, Clock& c, const Calibration& cal, const StationUi& u, PlantUpdates& p)
      : shared(s), clock(c), calibration(cal), ui(u), plant(p) {}

  SharedState& shared;
  Clock& clock;
  const Calibration& calibration;
  StationUi ui;
  PlantUpdates& plant;  // what the link heard goes here: the station's plant model

  LinkState st;
  CommandQueues queues;
  Transport* transport = nullptr;  // the transport of the chosen protocol
  int unlockByte = 0xA5;

  QTimer executorTimer;
  QTimer patrolTimer;
  QTimer testTimer;
  QTimer fiveMinuteTimer;

  // Told when a poll cycle has ended and been recorded, with the cycle's boundary and the
  // number of inverters that answered its chart-data read.
  std::function<void(const QDateTime&, int)> cycleEnded;
  // Told when requests in a row got no byte back at all.
  std::function<void()> modemSilent;
  // One tick of the check that asks a silent modem whether it is there (the executor's ticks
  // run it, so nothing else is sent meanwhile).
  std::function<void()> modemCheckTick;

  QString Text(int n) const { return LangText(shared, n); }
  bool Networked() const { return shared.iProtocol != ProtoSerial; }

  // Boundary of the cycle whose readings are being taken: the running cycle, or the
  // five-minute boundary of now when no cycle runs.
  QDateTime CycleBoundary() const {
    if (st.runningCycle.isValid()) return st.runningCycle;
    const QDateTime now = clock.now();
    const QTime t = now.time();
    return QDateTime(now.date(), QTime(t.hour(), t.minute() / 5 * 5));
  }
};

}  // namespace qzm
