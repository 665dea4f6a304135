#pragma once
// Processes a test starts end with the test, however it ends: the kernel kills the child when
// the test process dies, so a test that aborts or crashes leaves no simulator, broker, server,
// display or station behind (their destructors, which end them in order, never run then).

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace qzm::test {

inline void EndWithThisProcess(QProcess& process) {
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([parent] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The test may have died between the fork and the line above.
    if (::getppid() != parent) ::_exit(1);
  });
}

}  // namespace qzm::test
