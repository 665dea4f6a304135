/*
 * Keeps a viewer's figures in step with the recorded cycles by asking the watch on each look and
 * calling the window's refresh when needed. A look ends in one of three ways: nothing to do,
 * figures read again, or an outage noted by unreadable(). A valid unreadableSince_ marks the
 * outage; it forces a full read on the next look that works, and readable() clears it once that
 * read succeeds. shownCycle_ and shownRead_ move only when the figures on screen are known to
 * match them.
 */
#include "ViewerRefresh.h"

#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "core/ui/ConnectionView.h"
#include "core/ui/MessageUi.h"
#include "storage/DataModule.h"

namespace qzm {

ViewerRefresh::ViewerRefresh(SharedState& state, Clock& clock, TDM& dm, MessageUi& log,
                             ConnectionView& view, std::function<bool()> refresh)
    : state_(state),
      clock_(clock),
      dm_(dm),
      log_(log),
      view_(view),
      watch_(state, clock, dm),
      refresh_(std::move(refresh)),
      shownRead_(clock.now()) {
  // Only sets the interval; no look is taken until Start.
  timer_.setInterval(kPollMs);
  connect(&timer_, &QTimer::timeout, this, &ViewerRefresh::Poll);
}

void ViewerRefresh::Poll() {
  const bool again = watch_.Poll();
  if (watch_.Failing()) {
    unreadable(watch_.LastError);
    return;
  }
  // Nothing new and nothing missed: the figures shown are those of the newest cycle.
  if (!again && !unreadableSince_.isValid()) {
    // The first quiet look adopts the cycle the window had already read; later ones leave it
    // alone.
    if (!shownCycle_.isValid()) shownCycle_ = watch_.Newest();
    return;
  }
  // Another cycle, or the first look that reads after an outage (of the look or of the
  // window's own reads): everything is read again.
  if (!refresh_()) {
    // Marks the outage, so the next look tries the refresh again even if the watch reports no new
    // cycle.
    unreadable(QString());  // the window said why
    return;
  }
  shownCycle_ = watch_.Newest();
  shownRead_ = clock_.now();
  if (unreadableSince_.isValid()) readable();
}

QDateTime ViewerRefresh::FiguresOf() const {
  // Falls back to the time of reading while no cycle is known, for example when nothing has been
  // recorded yet.
  return shownCycle_.isValid() ? shownCycle_ : shownRead_;
}

void ViewerRefresh::unreadable(const QString& reason) {
  const bool first = !unreadableSince_.isValid();
  if (first) unreadableSince_ = clock_.now();
  const QString since = when(unreadableSince_);
  const QString figures = when(FiguresOf());
  // Set again on every failing look, because the wording can change: a time from before midnight
  // gains its day once the date turns.
  view_.SetHistoryNotice(
      TextTable::fill(LangText(state_, Txt::ViewerNotice),
                      {{QStringLiteral("t%"), since}, {QStringLiteral("f%"), figures}}));
  if (!first) return;  // one line for the outage, not one per look
  QString line = TextTable::fill(LangText(state_, Txt::ViewerUnreadable),
                                 {{QStringLiteral("s%"), dm_.installation().DBServer},
                                  {QStringLiteral("t%"), since},
                                  {QStringLiteral("f%"), figures},
                                  {QStringLiteral("n%"), QString::number(kPollMs / 1000)}});
  // simplified() folds line breaks and runs of spaces, so a long database message stays one log
  // line.
  if (!reason.isEmpty()) line += QLatin1Char(' ') + reason.simplified();
  log_.AddStatusLog(line, LogColour::Red);
}

void ViewerRefresh::readable() {
  // Back to invalid, so a later outage gets its own start time and its own red line.
  unreadableSince_ = {};
  view_.SetHistoryNotice(QString());
  log_.AddStatusLog(TextTable::fill(LangText(state_, Txt::ViewerReadable),
                                    {{QStringLiteral("s%"), dm_.installation().DBServer}}),
                    LogColour::Green);
}

QString ViewerRefresh::when(const QDateTime& t) const {
  return t.toString(t.date() == clock_.today() ? QStringLiteral("hh:mm")
                                               : QStringLiteral("MM-dd hh:mm"));
}

}  // namespace qzm
