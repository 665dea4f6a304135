/*
 * Starts a station as a child process with a prepared environment and collects what it prints.
 * Output is taken from the process only inside the waiting calls, so Lines and Errors stand still
 * between them. Terminate and Kill wait through WaitForEnd, which also keeps a last line that
 * lacks its newline.
 */
#include "StationProcess.h"
#include "core/ConfigFile.h"
#include "support/ChildProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <utility>

namespace qzm::test {

StationProcess::StationProcess(const QString& home, const QString& tmpDir, const QString& fakeStart,
                               const QString& display, const QProcessEnvironment& extra) {
  // A test's station serves no web page unless the test sets one up: the stations of tests
  // run side by side would contend for the page's default port.
  const QString config = QDir(home).filePath(QStringLiteral("qzmsys.cfg"));
  // A port that the test has set stays, and a home without a configuration gets no file made.
  if (ConfigFile cfg(config); QFile::exists(config) && !cfg.Value(QStringLiteral("Web/Port"))) {
    cfg.Set(QStringLiteral("Web/Port"), QStringLiteral("0"));
    cfg.Save(nullptr);
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TMPDIR"), tmpDir);
  // This comes after TMPDIR and can replace it; the clock and display variables below are set
  // later and win over extra.
  env.insert(extra);
  if (!fakeStart.isEmpty()) {
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LIBFAKETIME_PATH));
    // With the @ the faked clock runs on from that time; without it the time would stand still.
    env.insert(QStringLiteral("FAKETIME"), QLatin1Char('@') + fakeStart);
    env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
  }
  QStringList arguments = {QStringLiteral("--home"), home};
  if (display.isEmpty()) {
    arguments << QStringLiteral("--headless");
  } else {
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  }
  process_.setProcessEnvironment(env);
  EndWithThisProcess(process_);
  process_.start(QStringLiteral(QZMSTATION_PATH), arguments);
  started_ = process_.waitForStarted(10000);
}

StationProcess::~StationProcess() {
  if (process_.state() != QProcess::NotRunning) Terminate(30000);
}

void StationProcess::Read() {
  // A line may arrive in pieces: "Cyc" waits in pending_ until "le\n" makes it "Cycle".
  pending_ += QString::fromUtf8(process_.readAllStandardOutput());
  qsizetype end;
  while ((end = pending_.indexOf(QLatin1Char('\n'))) >= 0) {
    lines_ << pending_.left(end);
    pending_.remove(0, end + 1);
  }
  errors_ += QString::fromUtf8(process_.readAllStandardError());
}

// Each call searches from the first line, so text logged before the call is found too.
bool StationProcess::WaitForLine(const QString& text, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  for (qsizetype seen = 0;;) {
    Read();
    for (; seen < lines_.size(); ++seen)
      if (lines_[seen].contains(text, Qt::CaseInsensitive)) return true;
    if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return false;
    // Short waits let the loop notice the station's end.
    process_.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 200)));
  }
}

bool StationProcess::WaitForEnd(int timeoutMs) {
  const bool ended =
      process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
  Read();
  if (!pending_.isEmpty()) lines_ << std::exchange(pending_, QString());
  return ended;
}

bool StationProcess::Terminate(int timeoutMs) {
  // A station that already ended counts as success.
  if (process_.state() == QProcess::NotRunning) return WaitForEnd(0);
  process_.terminate();
  if (WaitForEnd(timeoutMs)) return true;
  process_.kill();
  process_.waitForFinished(5000);
  return false;
}

void StationProcess::Kill() {
  process_.kill();
  WaitForEnd(10000);
}

}  // namespace qzm::test
