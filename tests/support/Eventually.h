#pragma once
// Waiting in real time for what other threads do (the recording's writer), events running.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace qzm::test {

// Lets events run until `done` holds; false when it still does not after `ms`.
inline bool Eventually(const std::function<bool()>& done, int ms = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  return true;
}

}  // namespace qzm::test
