#include "PollScheduler.h"

#include "Executor.h"
#include "FrameCodec.h"
#include "core/RollOver.h"

namespace qzm {

void PollScheduler::Tick() {
  if (ctx_.st.linkLost) return;
  SharedState& s = ctx_.shared;
  const QDateTime now = ctx_.clock.now();
  const int hour = now.time().hour();
  const int minute = now.time().minute();
  if (ctx_.st.connected && (hour != s.LastSaveHour || minute != s.LastSaveMinute) &&
      minute % 5 == 0) {
    s.LastSaveHour = hour;
    s.LastSaveMinute = minute;
    if (s.DayChartFrom <= hour && hour < s.DayChartTo) {
      for (int n = 1; n <= s.MaxInverterNum; ++n) {
        const QString& id = s.slot(n).InverterID;
        if (!ctx_.st.patrolRunning)
          ctx_.queues.Enqueue(QueueId::Poll, StatusRequest(s.ModemID, id));
        ctx_.queues.Enqueue(QueueId::Poll, ChartDataRequest(s.ModemID, id));
      }
      if (s.MaxInverterNum > 0)
        ctx_.st.cycles.push_back(QDateTime(now.date(), QTime(hour, minute)));
    }
    ctx_.st.busy = false;
    ctx_.executorTimer.start();
  }

  const RollOver r = RollOverTotals(s, now.date());
  if (r.day) ctx_.ui.charts.GetDayChart();
  if (r.month) ctx_.ui.charts.GetMonthChart();
}

}  // namespace qzm
