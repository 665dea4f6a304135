#pragma once
// Runs the device simulator zelsim for a test: starts it with the given arguments, waits for
// its READY line, exposes the pty path and its logs, and ends it when the test is done.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qzm {

class SimProcess {
 public:
  // Unless the arguments name them, a frame log and a values log are put in a private
  // temporary folder. The path of the binary defaults to the one the build gives the tests.
  explicit SimProcess(const QStringList& args, int readyTimeoutMs = 10000,
                      const QString& program = QString());
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool IsReady() const { return ready_; }
  QString Error() const { return error_; }      // why it did not become ready (with its stderr)
  QString PtyPath() const { return ptyPath_; }  // serial transport only

  QString FrameLogPath() const { return frameLogPath_; }
  QString ValuesLogPath() const { return valuesLogPath_; }
  QStringList FrameLog() const;   // one command text per received frame
  QStringList ValuesLog() const;  // one line per status or five-minute answer
  // Lets events run until the frame log holds at least n lines; false on time-out.
  bool WaitForFrames(int n, int timeoutMs = 5000) const;

  QProcess& Process() { return process_; }
  void Stop();

  // A loopback port that was free a moment ago, for the transports under test.
  static quint16 FreeTcpPort();
  static quint16 FreeUdpPort();

 private:
  QTemporaryDir dir_;
  QProcess process_;
  bool ready_ = false;
  QString error_;
  QString ptyPath_;
  QString frameLogPath_;
  QString valuesLogPath_;
};

}  // namespace qzm
