#pragma once
// A window manager's ping, as a benchmark sees it: a precise timer every few milliseconds
// whose timeouts should be served on time. Each timeout's delay is how much later than one
// interval after the one before it was served. A late ping is listed on stderr with what held
// the loop up: the longest event the loop dispatched in between (its receiver and type, timed
// by ProbedApplication) and what the window's thread did meanwhile (on the CPU, waiting, or
// waiting for a CPU).

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <functional>
#include <utility>

namespace qzm {

// The application that times every event its thread's event loop hands out (the outermost
// delivery; events sent from inside one count in it).
class ProbedApplication : public QApplication {
 public:
  ProbedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  struct Event {
    double ms = 0;
    QEvent::Type type = QEvent::None;
    const char* classes[4] = {};  // the receiver's class and its parents'
    int timerMs = -1;             // the interval of a QTimer receiver
  };
  // The longest event since the last call.
  Event TakeLongest();

 private:
  QElapsedTimer clock_;
  int depth_ = 0;
  Event longest_;
};

class PingProbe : public QObject {
 public:
  PingProbe(ProbedApplication& app, int intervalMs);
  void Start();
  void Stop() { timer_.stop(); }
  qint64 ElapsedNs() const { return clock_.nsecsElapsed(); }
  // What the run is doing, named with the late pings (from the phase at the ping before).
  void SetPhase(const char* phase) { phase_ = phase; }
  // Pings later than this are listed (default 16 ms).
  void SetListMs(double ms) { listMs_ = ms; }
  // Called after each ping, with ElapsedNs().
  std::function<void(qint64)> onPing;

  int pings = 0;
  int late16 = 0;  // later than 16 ms
  int late33 = 0;  // later than 33 ms
  double worstMs = 0;

 private:
  struct ThreadUse {
    qint64 cpuNs = 0;
    long waits = 0;        // voluntary context switches: a lock, the disk, a sleep
    long preemptions = 0;  // involuntary ones: waiting for a CPU
    static ThreadUse Now();
  };
  void Ping();
  void List(double delayMs, qint64 now, const ThreadUse& use);

  ProbedApplication& app_;
  const int intervalMs_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  ThreadUse use_;
  const char* phase_ = "";
  const char* lastPhase_ = "";  // at the ping before
  double listMs_ = 16;
};

}  // namespace qzm
