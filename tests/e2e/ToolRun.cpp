/*
 * Starts a program with an adjusted copy of this process's environment, waits for it up to a time
 * limit and returns its output and exit code; one that overruns is killed.
 */
#include "ToolRun.h"

#include <QProcess>

#include <unistd.h>

namespace qzm::test {

bool CanRunAsOther() {
  return ::geteuid() == 0;
}

ToolRun RunTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& extra, bool asOther, int timeoutMs,
                const QStringList& unset) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Removed before extra goes in, so a name in both ends up with extra's value.
  for (const QString& name : unset) env.remove(name);
  env.insert(extra);
  process.setProcessEnvironment(env);
  if (asOther) {
    const QString id = QString::number(kOtherUid);
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                              QStringLiteral("--clear-groups"), program} +
                      arguments);
  } else {
    process.start(program, arguments);
  }
  ToolRun run;
  run.finished = process.waitForFinished(timeoutMs);
  if (!run.finished) {
    process.kill();
    process.waitForFinished(5000);
  }
  // An end by a signal, the kill above included, gives -1.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

}  // namespace qzm::test
