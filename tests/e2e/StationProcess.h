#pragma once
// Runs the real station binary headless for a test: its own temporary folder (the
// single-instance lock lives there), an optional faked wall clock, its log lines, and an end
// through SIGTERM as an operator's shutdown would be.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qzm::test {

class StationProcess {
 public:
  // tmpDir becomes the station's TMPDIR. A non-empty fakeStart ("2026-06-15 10:04:50") starts
  // the station's wall clock there; it then runs at real pace, as do Qt's timers. With a
  // display (":5") the station runs with its window there; without, headless. extra: further
  // environment variables (a service's own settings).
  StationProcess(const QString& home, const QString& tmpDir, const QString& fakeStart = {},
                 const QString& display = {}, const QProcessEnvironment& extra = {});
  ~StationProcess();
  StationProcess(const StationProcess&) = delete;
  StationProcess& operator=(const StationProcess&) = delete;

  bool Started() const { return started_; }
  // Lets the station run until a log line contains text (in any case); false on time-out or
  // when the station ends.
  bool WaitForLine(const QString& text, int timeoutMs);
  // Waits for the station to end by itself; false on time-out.
  bool WaitForEnd(int timeoutMs);
  // SIGTERM, then waits for the end; false when it had to be killed.
  bool Terminate(int timeoutMs = 60000);
  // SIGKILL, as a crash or a power cut would end it: no exit saves, no goodbyes.
  void Kill();

  QStringList Lines() const { return lines_; }  // standard output so far, line by line
  QString Errors() const { return errors_; }    // standard error so far
  int ExitCode() const { return process_.exitCode(); }
  bool Crashed() const { return process_.exitStatus() == QProcess::CrashExit; }

 private:
  void Read();

  QProcess process_;
  bool started_ = false;
  QString pending_;
  QStringList lines_;
  QString errors_;
};

}  // namespace qzm::test
