/*
 * Runs the simulator as a child process and reads its standard output until the READY line,
 * picking up the pty path on the way. After that the tests follow it through two log files, which
 * are read afresh from disk at each call, so the simulator and the test share no state but those
 * files. Paths given in the arguments are kept, and the others are added in a temporary folder
 * that lives as long as the object.
 */
#include "SimProcess.h"
#include "support/ChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>

namespace qzm {

namespace {

QStringList ReadLines(const QString& path) {
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  // Splitting "a\nb\n" gives "a", "b" and an empty piece after the last newline. Dropping that
  // piece keeps the line count right for WaitForFrames.
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The value after an option in the argument list, or empty.
QString OptionValue(const QStringList& args, const QString& name) {
  // An option standing last, with no value after it, counts as not given.
  const qsizetype i = args.indexOf(name);
  return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

}  // namespace

SimProcess::SimProcess(const QStringList& args, int readyTimeoutMs, const QString& program) {
  QStringList all = args;
  frameLogPath_ = OptionValue(args, QStringLiteral("--frame-log"));
  if (frameLogPath_.isEmpty()) {
    frameLogPath_ = dir_.filePath(QStringLiteral("frames.log"));
    all << QStringLiteral("--frame-log") << frameLogPath_;
  }
  valuesLogPath_ = OptionValue(args, QStringLiteral("--values-log"));
  if (valuesLogPath_.isEmpty()) {
    valuesLogPath_ = dir_.filePath(QStringLiteral("values.log"));
    all << QStringLiteral("--values-log") << valuesLogPath_;
  }

  test::EndWithThisProcess(process_);
  process_.start(program.isEmpty() ? QStringLiteral(ZELSIM_PATH) : program, all);
  if (!process_.waitForStarted(readyTimeoutMs)) {
    error_ = QStringLiteral("zelsim did not start: ") + process_.errorString();
    return;
  }
  const QDeadlineTimer deadline(readyTimeoutMs);
  while (!ready_ && !deadline.hasExpired()) {
    // Lines already buffered are taken first, because waitForReadyRead waits for new data only. It
    // returns false on time-out or when the process ends, and both leave ready_ false for the
    // message below.
    if (!process_.canReadLine() && !process_.waitForReadyRead(int(deadline.remainingTime()))) {
      break;
    }
    while (process_.canReadLine()) {
      const QString line = QString::fromUtf8(process_.readLine()).trimmed();
      if (line.startsWith(QStringLiteral("PTY "))) ptyPath_ = line.mid(4);
      if (line == QStringLiteral("READY")) ready_ = true;
    }
  }
  if (!ready_) {
    error_ = QStringLiteral("zelsim not ready: ") +
             QString::fromUtf8(process_.readAllStandardError()).trimmed();
  }
}

SimProcess::~SimProcess() {
  Stop();
}

void SimProcess::Stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(3000)) {
    process_.kill();
    process_.waitForFinished(3000);
  }
}

QStringList SimProcess::FrameLog() const {
  return ReadLines(frameLogPath_);
}
QStringList SimProcess::ValuesLog() const {
  return ReadLines(valuesLogPath_);
}

bool SimProcess::WaitForFrames(int n, int timeoutMs) const {
  const QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    if (FrameLog().size() >= n) return true;
    if (deadline.hasExpired()) return false;
    // Events are run so that Qt clients living in the test's own process can send the frames being
    // waited for.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(5);
  }
}

quint16 SimProcess::FreeTcpPort() {
  QTcpServer s;
  // Port 0 lets the system choose. The socket closes on return, so the number is free for the
  // caller to bind but not reserved.
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

quint16 SimProcess::FreeUdpPort() {
  QUdpSocket s;
  s.bind(QHostAddress::LocalHost, 0);
  return s.localPort();
}

}  // namespace qzm
