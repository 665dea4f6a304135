/*
 * Starts an Xvfb server when constructed, keeps the display name it reports and points each
 * xdotool call at that display. An empty name means there is no display to use, so it has to be
 * checked before Do.
 */
#include "VirtualDisplay.h"
#include "support/ChildProcess.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

namespace qzm::test {

VirtualDisplay::VirtualDisplay(int width, int height) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) return;
  // The server picks a free display number and writes it to its standard output.
  EndWithThisProcess(server_);
  server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  const QDeadlineTimer deadline(10000);
  QByteArray out;
  // The number is complete only with its newline: "5\n" becomes ":5". Short waits let the time
  // limit and a server that ended be noticed.
  while (!out.contains('\n') && !deadline.hasExpired() && server_.state() != QProcess::NotRunning) {
    server_.waitForReadyRead(200);
    out += server_.readAllStandardOutput();
  }
  if (out.contains('\n')) name_ = QLatin1Char(':') + QString::fromLatin1(out).trimmed();
}

VirtualDisplay::~VirtualDisplay() {
  // Asked to end first, killed only after 5 s.
  server_.terminate();
  if (!server_.waitForFinished(5000)) server_.kill();
  server_.waitForFinished(5000);
}

bool VirtualDisplay::Do(const QStringList& arguments) const {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), name_);
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral("xdotool"), arguments);
  return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

}  // namespace qzm::test
