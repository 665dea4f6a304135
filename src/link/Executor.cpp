#include "Executor.h"

#include "FrameCodec.h"
#include "LinkIo.h"
#include "Patrol.h"
#include "ResponseHandler.h"

namespace qzm {

namespace {

QString taskName(const LinkContext& ctx, const QString& command) {
  switch (CommandCode(command)) {
    case kCodeSetPower:
      return ctx.Text(343);
    case kCodeStatus:
      return ctx.Text(356);
    case kCodeOn:
      return ctx.Text(357);
    case kCodeOff:
      return ctx.Text(358);
    case kCodeChartData:
      return ctx.Text(359);
    default:
      return {};
  }
}

}  // namespace

void Executor::startTimer() {
  if (ctx_.st.stopped) return;
  if (!ctx_.executorTimer.isActive()) {
    ctx_.st.busy = false;
    ctx_.executorTimer.start();
  }
}

bool Executor::EnqueueCommand(QueueId q, const QString& text) {
  const bool stored = ctx_.queues.Enqueue(q, text);
  startTimer();
  return stored;
}

QString Executor::NextCommand() {
  const QueueId q = ctx_.queues.First();
  QString head;
  if (q != QueueId::None) {
    ctx_.st.queueInProgress = q;
    head = ctx_.queues.Head(q);
    if (q == QueueId::Patrol) {
      const int slot = FindInverter(ctx_.shared, InverterField(head));
      TileOf(slot, ctx_.shared.GridColCount, &ctx_.st.hlCol, &ctx_.st.hlRow);
      ctx_.st.hlOn = true;
      if (slot > 0) ctx_.ui.plant.RefreshSingle(slot);
    }
  }
  ShowTaskStatus(head);
  return head;
}

void Executor::DropHeadCommand(QueueId q) {
  ctx_.queues.DropHead(q);
  if (ctx_.queues.AllEmpty()) {
    ShowTaskStatus(QString());
    ctx_.executorTimer.stop();
  }
}

void Executor::ClearCommandQueues() {
  ctx_.queues.Clear();
  // The command in flight was the head of a queue that is gone; finishing it later would drop
  // the head of whatever is queued by then.
  LinkState& st = ctx_.st;
  st.inProgress.clear();
  st.queueInProgress = QueueId::None;
  st.answer.clear();
  st.waiting = st.retryDue = st.failed = false;
  st.tries = st.ticks = st.resendHold = 0;
  st.runningCycle = st.pendingCycle = QDateTime();
  if (ctx_.st.patrolRunning) patrol_.SetPatrol(false);
  ShowTaskStatus(QString());
  ctx_.executorTimer.stop();
}

void Executor::ShowTaskStatus(const QString& text) {
  const int n = ctx_.queues.Total();
  if (n <= 1) {
    ctx_.ui.connection.SetTaskStatus(false, ctx_.Text(361), QString());
    return;
  }
  const QString& current = ctx_.st.inProgress.isEmpty() ? text : ctx_.st.inProgress;
  QString running = ctx_.Text(355);
  running.replace(QStringLiteral("t%"), taskName(ctx_, current), Qt::CaseInsensitive);
  QString waiting = ctx_.Text(354);
  waiting.replace(QStringLiteral("n%"), QString::number(n - 1));
  ctx_.ui.connection.SetTaskStatus(true, running, waiting);
}

bool Executor::OperatorBusy() const {
  return ctx_.queues.Count(QueueId::Manual) > 0 || ctx_.queues.Count(QueueId::Poll) > 0;
}

void Executor::Tick() {
  LinkState& st = ctx_.st;
  if (st.linkLost || st.stopped) return;
  io_.FetchTcpAnswer();
  if (ctx_.shared.ModemID.isEmpty() || !st.connected || st.busy) return;
  st.busy = true;
  step();
  st.busy = false;
}

void Executor::finishCommand() {
  LinkState& st = ctx_.st;
  st.answer.clear();
  DropHeadCommand(st.queueInProgress);
  st.failed = st.retryDue = st.waiting = false;
  st.ticks = 0;
  st.tries = 0;
  st.inProgress.clear();
}

void Executor::sendFirst() {
  LinkState& st = ctx_.st;
  if (CommandCode(st.inProgress) == kCodeStatus)
    ctx_.ui.log.AddGroupLog(GroupLogLine(st.inProgress, QStringLiteral("...?")), LogColour::Green);
  io_.SendCommand(st.inProgress);
  st.failed = st.retryDue = false;
  st.tries = 1;
  st.waiting = true;
  st.ticks = 0;
}

void Executor::step() {
  LinkState& st = ctx_.st;
  // A command that is settled frees the link at once: the next one goes out in the same tick,
  // so the station adds at most one tick per request.
  for (int round = 0; round < 2; ++round) {
    if (st.inProgress.isEmpty()) {
      st.inProgress = NextCommand();
      if (st.inProgress.isEmpty()) {
        st.ticks = 0;
        ctx_.executorTimer.stop();  // idle until something is queued again
        return;
      }
      // Whatever arrived while nothing was in flight answers no command of ours, and the
      // waiting flag it may have set must not hold back the first send.
      st.answer.clear();
      st.waiting = st.retryDue = st.failed = false;
      st.tries = st.ticks = st.resendHold = 0;
    } else {
      ShowTaskStatus(st.inProgress);
    }

    if (st.failed) {
      handler_.ApplyCommandFailure(st.inProgress);
      finishCommand();
      continue;
    }
    if (st.retryDue) {
      // An answer that arrives late, before or during the pause, is judged like any other:
      // if it is the answer, the resend is not needed.
      if (!st.answer.isEmpty()) {
        if (handler_.ParseAnswer(st.inProgress, st.answer)) {
          st.resendHold = 0;
          finishCommand();
          continue;
        }
        st.answer.clear();
      }
      if (st.resendHold == 0) {
        if (CommandCode(st.inProgress) == kCodeStatus)
          ctx_.ui.log.AddGroupLog(GroupLogLine(st.inProgress, QStringLiteral("...Repeat!")),
                                  LogColour::Red, true);
        st.resendHold = kRetryPauseTicks;
        return;
      }
      if (--st.resendHold > 0) return;
      io_.SendCommand(st.inProgress);
      st.failed = st.retryDue = false;
      ++st.tries;
      st.waiting = true;
      st.ticks = 0;
      return;
    }
    if (!st.answer.isEmpty()) {
      if (handler_.ParseAnswer(st.inProgress, st.answer)) {
        finishCommand();
        continue;
      }
      st.answer.clear();
      if (st.tries < kMaxTries) {
        io_.SendCommand(st.inProgress);
        st.failed = st.retryDue = false;
        ++st.tries;
        st.waiting = true;
        st.ticks = 0;
      } else {
        st.failed = true;
      }
      return;
    }
    if (st.waiting) {
      if (st.ticks < kTimeoutTicks) ++st.ticks;
      if (st.ticks >= kTimeoutTicks) {
        if (st.tries < kMaxTries) {
          st.retryDue = true;
        } else {
          st.failed = true;
          st.retryDue = false;
        }
        st.waiting = false;
        st.ticks = 0;
      }
      return;
    }
    sendFirst();
    return;
  }
}

}  // namespace qzm
