/*
 * Compares the recorder's state with the one last reported and passes on only differences. After
 * Start a timer runs Check every second, and it can be called in between; a change goes to the
 * connection view and to the changed callback.
 */
#include "RecordingWatch.h"

#include "core/StationUi.h"
#include "core/SystemSettings.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "storage/HistoryRecorder.h"

namespace qzm {

RecordingWatch::RecordingWatch(HistoryRecorder& recorder, const SystemSettings& settings,
                               MessageUi& log, ConnectionView& view, qint64 stuckMs)
    : recorder_(recorder), settings_(settings), log_(log), view_(view), stuckMs_(stuckMs) {
  timer_.setInterval(kCheckMs);
  connect(&timer_, &QTimer::timeout, this, &RecordingWatch::Check);
}

void RecordingWatch::Check() {
  const RecordingState s = recorder_.State();
  RecordingStatus now;
  // With a record waiting, an error counts at once. Without one the age must exceed the limit: at
  // 30000, a record 30000 ms old is not yet late.
  now.behind = s.waiting > 0 && (!s.error.isEmpty() || s.oldestAgeMs > stuckMs_);
  if (now.behind) {
    now.waiting = s.waiting;
    now.oldest = s.oldest;
  }
  if (now.behind == status_.behind && now.waiting == status_.waiting &&
      now.oldest == status_.oldest)
    return;
  // Said once when it begins and once when it ends; the counts only follow on the screen.
  if (now.behind != status_.behind) {
    if (now.behind)
      log_.AddStatusLog(
          TextTable::fill(
              LangText(settings_, Txt::RecordingBehind),
              {{QStringLiteral("c%"), QString::number(now.waiting)},
               {QStringLiteral("d%"), now.oldest.toString(QStringLiteral("yyyy-MM-dd hh:mm"))},
               {QStringLiteral("e%"),
                s.error.isEmpty() ? LangText(settings_, Txt::DbNoAnswer) : s.error.simplified()}}),
          LogColour::Red);
    else
      log_.AddStatusLog(LangText(settings_, Txt::RecordingCaughtUp), LogColour::Green);
  }
  // Stored before changed runs, so a listener that reads Status() sees the new state.
  status_ = now;
  view_.SetRecordingBehind(now.waiting, now.oldest);
  if (changed) changed();
}

}  // namespace qzm
