/*
 * Times the events a thread's loop delivers and sets them against a periodic ping to explain why
 * one came late. notify() keeps the longest outermost delivery in longest_, and TakeLongest()
 * hands it over and clears it. Start() sets the baselines for time, thread use and phase, and each
 * Ping() compares with them and then renews them, so a listed line covers just the span since the
 * previous ping.
 */
#include "EventLoopProbe.h"

#include <QMetaEnum>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace qzm {

ProbedApplication::ProbedApplication(int& argc, char** argv) : QApplication(argc, argv) {
  clock_.start();
}

bool ProbedApplication::notify(QObject* receiver, QEvent* event) {
  // Only this thread's loop is probed; other threads' events pass untimed.
  if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
  // A delivery made while another runs, including one from a nested event loop, is passed on
  // untimed, since its time is already in the outer event's.
  if (depth_ > 0) {
    ++depth_;
    const bool done = QApplication::notify(receiver, event);
    --depth_;
    return done;
  }
  // What the event is, taken before it runs: it may delete its receiver.
  Event e;
  e.type = event->type();
  int n = 0;
  // This follows object parents, not base classes, nearest first and at most four.
  for (const QObject* o = receiver; o && n < 4; o = o->parent())
    e.classes[n++] = o->metaObject()->className();
  if (const auto* timer = qobject_cast<const QTimer*>(receiver)) e.timerMs = timer->interval();
  const qint64 start = clock_.nsecsElapsed();
  ++depth_;
  const bool done = QApplication::notify(receiver, event);
  --depth_;
  e.ms = (clock_.nsecsElapsed() - start) / 1e6;
  if (e.ms > longest_.ms) longest_ = e;
  return done;
}

ProbedApplication::Event ProbedApplication::TakeLongest() {
  return std::exchange(longest_, Event{});
}

PingProbe::PingProbe(ProbedApplication& app, int intervalMs) : app_(app), intervalMs_(intervalMs) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(intervalMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Ping(); });
}

void PingProbe::Start() {
  clock_.start();
  last_ = 0;
  lastPhase_ = phase_;
  use_ = ThreadUse::Now();
  // Drops what was recorded before the start, so the first ping is not blamed on it.
  app_.TakeLongest();
  timer_.start();
}

PingProbe::ThreadUse PingProbe::ThreadUse::Now() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  rusage ru{};
  getrusage(RUSAGE_THREAD, &ru);
  return {ts.tv_sec * 1000000000LL + ts.tv_nsec, ru.ru_nvcsw, ru.ru_nivcsw};
}

void PingProbe::Ping() {
  const qint64 now = clock_.nsecsElapsed();
  // With a 5 ms interval, a ping 25 ms after the last is 20 ms late: it raises late16 but not
  // late33.
  const double delayMs = (now - last_) / 1e6 - intervalMs_;
  last_ = now;
  const ThreadUse use = ThreadUse::Now();
  ++pings;
  worstMs = std::max(worstMs, delayMs);
  if (delayMs > 16) ++late16;
  if (delayMs > 33) ++late33;
  // List() must run before the baselines below are renewed, as it prints differences from them.
  if (delayMs > listMs_) List(delayMs, now, use);
  app_.TakeLongest();
  use_ = use;
  lastPhase_ = phase_;
  if (onPing) onPing(now);
}

void PingProbe::List(double delayMs, qint64 now, const ThreadUse& use) {
  const ProbedApplication::Event e = app_.TakeLongest();
  QByteArray receiver;
  for (const char* c : e.classes)
    if (c) receiver += (receiver.isEmpty() ? "" : " < ") + QByteArray(c);
  if (e.timerMs >= 0) receiver += " (" + QByteArray::number(e.timerMs) + " ms)";
  const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(e.type);
  // Compares pointers, not text, so the strings given to SetPhase() must outlive their use here.
  const QByteArray phase = lastPhase_ == phase_ || !*lastPhase_
                               ? QByteArray(phase_)
                               : QByteArray(lastPhase_) + " to " + phase_;
  std::fprintf(stderr,
               "late ping: %.1f ms at %.3f s (%s): the thread on the CPU %.1f ms, %ld waits, %ld "
               "preemptions; longest event %.1f ms: %s to %s\n",
               delayMs, now / 1e9, phase.constData(), (use.cpuNs - use_.cpuNs) / 1e6,
               use.waits - use_.waits, use.preemptions - use_.preemptions, e.ms, type ? type : "?",
               receiver.constData());
}

}  // namespace qzm
