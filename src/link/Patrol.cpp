#include "Patrol.h"

#include "Executor.h"
#include "FrameCodec.h"
#include "core/Texts.h"

namespace qzm {

void Patrol::repaint(int slot) {
  if (slot > 0) ctx_.ui.plant.RefreshSingle(slot);
}

void Patrol::SetPatrol(bool on) {
  LinkState& st = ctx_.st;
  if (on) {
    ctx_.ui.connection.SetPatrolButton(ctx_.Text(Txt::AutoPatrol));
    st.patrolRunning = true;
    st.hlSlot = 1;
    st.hlOn = true;
    ctx_.patrolTimer.start();
  } else {
    st.hlOn = false;
    repaint(st.hlSlot);
    ctx_.ui.connection.SetPatrolButton(ctx_.Text(Txt::PatrolStop));
    st.patrolRunning = false;
  }
}

int Patrol::NextFlagged(int from) const {
  const int max = ctx_.shared.MaxInverterNum;
  for (int i = 1; i <= max; ++i) {
    // With from 3 and max 5 this visits 4, 5, 1, 2, 3: the starting slot comes last, so a sole
    // flagged slot is found again.
    const int slot = (std::max(from, 0) + i - 1) % max + 1;
    if (ctx_.shared.slot(slot).PatrolFlag) return slot;
  }
  return -1;
}

void Patrol::Patrolled(int slot) {
  LinkState& st = ctx_.st;
  st.hlSlot = slot;
  st.hlOn = false;
  repaint(st.hlSlot);
  st.prevSlot = st.hlSlot;
  st.patrolPos = NextFlagged(st.patrolPos);
}

void Patrol::Tick() {
  LinkState& st = ctx_.st;
  if (!st.patrolRunning || st.patrolPos == -1) {
    ctx_.patrolTimer.stop();
    return;
  }
  if (st.phase != LinkPhase::Connected) {
    st.patrolCounter = 0;
    return;
  }
  const int hour = ctx_.clock.now().time().hour();
  if (!ctx_.shared.InOperatingHours(hour)) {
    if (st.hlOn) {
      st.hlOn = false;
      repaint(st.hlSlot);
    }
    return;
  }
  if (st.patrolCounter < kStepCounter) {
    st.patrolCounter += 10;
    return;
  }
  st.patrolCounter = 0;
  if (!ctx_.queues.AllEmpty()) return;
  repaint(st.prevSlot);
  if (st.patrolPos == 0) st.patrolPos = NextFlagged(0);
  if (st.patrolPos > 0 && executor_)
    executor_->EnqueueCommand(
        QueueId::Patrol,
        StatusRequest(ctx_.shared.ModemID, ctx_.shared.slot(st.patrolPos).InverterID));
}

}  // namespace qzm
