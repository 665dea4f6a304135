#include "ExitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#endif

namespace qzm {

#ifdef Q_OS_UNIX
namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);  // async-signal-safe
}

void setExitSignalsBlocked(bool blocked) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  ::pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}
}  // namespace

void HoldExitSignals() {
  setExitSignalsBlocked(true);
}

void ReleaseExitSignals() {
  setExitSignalsBlocked(false);
}

void OnExitSignal(std::function<void()> handler) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  // The application owns it: it serves until the loop has ended.
  auto* notifier =
      new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier, handler = std::move(handler)] {
                     char byte;
                     [[maybe_unused]] const auto n = ::read(signalPipe[0], &byte, 1);
                     notifier->setEnabled(false);  // the first request ends the station
                     handler();
                   });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  // Only this thread takes them from now on (the threads started meanwhile keep them held),
  // so whatever handler a library put in on the way never runs.
  setExitSignalsBlocked(false);
}
#else
void HoldExitSignals() {}
void ReleaseExitSignals() {}
void OnExitSignal(std::function<void()>) {}
#endif

}  // namespace qzm
