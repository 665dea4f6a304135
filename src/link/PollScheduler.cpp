#include "PollScheduler.h"

#include "Executor.h"
#include "FrameCodec.h"
#include "core/Texts.h"

namespace qzm {

namespace {

QString TimeText(const QDateTime& boundary) {
  return boundary.toString(QStringLiteral("hh:mm"));
}

}  // namespace

void PollScheduler::Tick() {
  if (ctx_.st.stopped) return;
  SharedState& s = ctx_.shared;
  LinkState& st = ctx_.st;
  const QDateTime now = ctx_.clock.now();
  const int hour = now.time().hour();
  const int minute = now.time().minute();
  if (st.connected() && (hour != s.LastSaveHour || minute != s.LastSaveMinute) && minute % 5 == 0) {
    s.LastSaveHour = hour;
    s.LastSaveMinute = minute;
    if (s.InOperatingHours(hour) && s.MaxInverterNum > 0) {
      const QDateTime boundary(now.date(), QTime(hour, minute));
      if (!st.runningCycle.isValid()) {
        StartCycle(boundary);
      } else {
        // The running cycle has overrun this boundary. Only the newest boundary waits: its
        // reads, taken when the running cycle ends, describe the minutes closest to it.
        if (st.pendingCycle.isValid()) missed(st.pendingCycle);
        st.pendingCycle = boundary;
      }
    }
  } else if (st.connected() && !st.runningCycle.isValid() && st.pendingCycle.isValid()) {
    const QDateTime boundary = st.pendingCycle;
    st.pendingCycle = QDateTime();
    StartCycle(boundary);
  }
}

void PollScheduler::StartCycle(const QDateTime& boundary) {
  const SharedState& s = ctx_.shared;
  LinkState& st = ctx_.st;
  const bool status = !st.patrolRunning;
  const int needed = s.MaxInverterNum * (status ? 2 : 1);
  // A cycle is queued whole or not at all: a cycle without its last read would never end.
  if (ctx_.queues.Count(QueueId::Poll) + needed > CommandQueues::Capacity(QueueId::Poll)) {
    ctx_.ui.log.AddStatusLog(
        ctx_.Text(Txt::CycleMissedQueueFull)
            .replace(QStringLiteral("t%"), TimeText(boundary), Qt::CaseInsensitive),
        LogColour::Red);
    return;
  }
  for (int n = 1; n <= s.MaxInverterNum; ++n) {
    const QString& id = s.slot(n).InverterID;
    if (status) ctx_.queues.Enqueue(QueueId::Poll, StatusRequest(s.ModemID, id));
    ctx_.queues.Enqueue(QueueId::Poll, ChartDataRequest(s.ModemID, id));
  }
  st.runningCycle = boundary;
  st.cycleAnswered = 0;
  st.busy = false;
  ctx_.executorTimer.start();
}

void PollScheduler::missed(const QDateTime& boundary) {
  QString line = ctx_.Text(Txt::CycleMissedRunning);
  line.replace(QStringLiteral("t%"), TimeText(boundary), Qt::CaseInsensitive);
  line.replace(QStringLiteral("p%"), TimeText(ctx_.st.runningCycle), Qt::CaseInsensitive);
  ctx_.ui.log.AddStatusLog(line, LogColour::Red);
}

}  // namespace qzm
