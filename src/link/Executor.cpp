#include "Executor.h"

#include "ConnectionLifecycle.h"
#include "FrameCodec.h"
#include "LinkIo.h"
#include "Patrol.h"
#include "ResponseHandler.h"
#include "core/Texts.h"

namespace qzm {

namespace {

QString taskName(const LinkContext& ctx, const Command& command) {
  switch (command.Code()) {
    case kCodeSetPower:
      return ctx.Text(Txt::PowerAdjust);
    case kCodeStatus:
      return ctx.Text(Txt::TaskPoll);
    case kCodeOn:
      return ctx.Text(Txt::TaskOn);
    case kCodeOff:
      return ctx.Text(Txt::TaskOff);
    case kCodeChartData:
      return ctx.Text(Txt::TaskChartData);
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

bool Executor::EnqueueCommand(QueueId q, const Command& command) {
  const bool stored = ctx_.queues.Enqueue(q, command);
  startTimer();
  return stored;
}

Command Executor::NextCommand() {
  const QueueId q = ctx_.queues.First();
  Command head;
  if (q != QueueId::None) {
    ctx_.st.queueInProgress = q;
    head = ctx_.queues.Head(q);
    if (q == QueueId::Patrol) {
      const int slot = FindInverter(ctx_.shared, head.Inverter());
      ctx_.st.hlSlot = slot;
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
    ShowTaskStatus();
    ctx_.executorTimer.stop();
  }
}

void Executor::ClearCommandQueues() {
  ctx_.queues.Clear();
  // The command in flight was the head of a queue that is gone; finishing it later would drop
  // the head of whatever is queued by then.
  LinkState& st = ctx_.st;
  ForgetCommandInProgress();
  st.queueInProgress = QueueId::None;
  st.runningCycle = st.pendingCycle = QDateTime();
  if (ctx_.st.patrolRunning) patrol_.SetPatrol(false);
  ShowTaskStatus();
  ctx_.executorTimer.stop();
}

void Executor::ForgetCommandInProgress() {
  ctx_.st.inProgress = Command();
  flight_.Reset();
}

void Executor::ShowTaskStatus(const Command& next) {
  const int n = ctx_.queues.Total();
  if (n <= 1) {
    ctx_.ui.connection.SetTaskStatus(false, ctx_.Text(Txt::WorkingNormally), QString());
    return;
  }
  const Command& current = ctx_.st.inProgress.isEmpty() ? next : ctx_.st.inProgress;
  QString running = ctx_.Text(Txt::TaskRunning);
  running.replace(QStringLiteral("t%"), taskName(ctx_, current), Qt::CaseInsensitive);
  QString waiting = ctx_.Text(Txt::TasksWaiting);
  waiting.replace(QStringLiteral("n%"), QString::number(n - 1));
  ctx_.ui.connection.SetTaskStatus(true, running, waiting);
}

bool Executor::OperatorBusy() const {
  return ctx_.queues.Count(QueueId::Manual) > 0 || ctx_.queues.Count(QueueId::Poll) > 0;
}

void Executor::Tick() {
  LinkState& st = ctx_.st;
  if (st.stopped) return;
  if (st.phase == LinkPhase::Checking) {
    if (ctx_.modemCheckTick) ctx_.modemCheckTick();
    return;
  }
  io_.FetchTcpAnswer();
  if (ctx_.shared.ModemID.isEmpty() || st.phase != LinkPhase::Connected || st.busy) return;
  st.busy = true;
  step();
  st.busy = false;
}

void Executor::finishCommand() {
  DropHeadCommand(ctx_.st.queueInProgress);
  ForgetCommandInProgress();
}

void Executor::send(bool first) {
  const Command& command = ctx_.st.inProgress;
  if (first && command.Code() == kCodeStatus)
    ctx_.ui.log.AddGroupLog(GroupLogLine(command, QStringLiteral("...?")), LogColour::Green);
  io_.Send(command, flight_);
}

void Executor::step() {
  LinkState& st = ctx_.st;
  // A command that is settled frees the link at once: the next one goes out in the same tick,
  // so the station adds at most one tick per request.
  for (int round = 0; round < 2; ++round) {
    if (st.inProgress.isEmpty()) {
      st.inProgress = NextCommand();
      if (st.inProgress.isEmpty()) {
        ctx_.executorTimer.stop();  // idle until something is queued again
        return;
      }
      // Whatever arrived while nothing was in flight answers no command of ours, and the
      // waiting flag it may have set must not hold back the first send.
      flight_.Reset();
    } else {
      ShowTaskStatus(st.inProgress);
    }

    const InFlight::Event event = flight_.Tick(
        [this](const Answer& answer) { return handler_.ParseAnswer(ctx_.st.inProgress, answer); },
        [this](bool first) { send(first); });
    switch (event) {
      case InFlight::Event::Failed:
        handler_.ApplyCommandFailure(st.inProgress);
        finishCommand();
        // Nothing at all came back: the modem itself may be gone, not just this inverter.
        if (io_.SilentSends() >= ConnectionLifecycle::kSilentSends && ctx_.modemSilent) {
          ctx_.modemSilent();
          return;
        }
        continue;
      case InFlight::Event::Answered:
        finishCommand();
        continue;
      case InFlight::Event::Pausing:
        if (st.inProgress.Code() == kCodeStatus)
          ctx_.ui.log.AddGroupLog(GroupLogLine(st.inProgress, QStringLiteral("...Repeat!")),
                                  LogColour::Red, true);
        return;
      case InFlight::Event::None:
      case InFlight::Event::Sent:
        return;
    }
  }
}

}  // namespace qzm
