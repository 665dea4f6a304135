/*
 * Measures the CPU time of the whole process and waits on a condition from a nested event loop.
 */
#include "BenchClock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <ctime>

namespace qzm {

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  QElapsedTimer t;
  t.start();
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || t.elapsed() > timeoutMs) loop.quit();
  });
  // The condition is polled every 20 ms, so a wait can end that much late.
  check.start(20);
  loop.exec();
  return done();
}

}  // namespace qzm
