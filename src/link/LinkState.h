#pragma once
// What the link keeps between ticks: the connection's phase, the executor's command, the poll
// cycle, the patrol state and the debug-display switches. (The state of a request in flight is
// its InFlight's own.) Main thread only.

#include "CommandQueues.h"
#include "LinkPhase.h"

#include <QDateTime>
#include <QString>

namespace qzm {

struct LinkState {
  // Where the connection's lifecycle is (link/LinkPhase.h).
  LinkPhase phase = LinkPhase::Idle;
  bool connected() const { return IsConnected(phase); }

  // Executor: the command in progress and the queue it heads.
  Command inProgress;
  QueueId queueInProgress = QueueId::None;
  bool busy = false;

  // The poll cycle whose commands are queued (null when none runs) and the one boundary that
  // came while it ran: that one is polled, under its own time, as soon as the running cycle has
  // ended and been recorded. Cycles never overlap, so every reading is recorded before the
  // next read of the same inverter can replace it.
  QDateTime runningCycle;
  QDateTime pendingCycle;
  int cycleAnswered = 0;  // inverters whose chart data the running cycle got

  // Sending has stopped for good: the station is ending.
  bool stopped = false;

  // Patrol.
  bool patrolRunning = false;
  int patrolPos = 0;  // slot of the next inverter; 0 not started; -1 none flagged
  int patrolCounter = 0;
  int hlSlot = 0;  // the inverter the patrol highlights (its tile is the grid's business)
  bool hlOn = false;
  int prevSlot = 0;

  // Debug display and maintenance.
  bool showCom = false;  // communication display on
  bool showText = true;  // not paused
  bool passWriteID = false;
  bool awaitingPermission = false;  // an inverter-ID write waits for its unlock's answer
};

}  // namespace qzm
