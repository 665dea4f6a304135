#pragma once
// Runs one of the real programs (the station, the installation builder) to its end for a
// command-line test, optionally as another user (a service's, or one that does not own the
// installation), and keeps what it said and its exit code.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qzm::test {

struct ToolRun {
  bool finished = false;  // ended by itself within the time allowed
  int exitCode = -1;
  QString out;
  QString err;
  QString said() const { return out + err; }
};

// The unprivileged user a root test runs a program as ("nobody"), by uid and gid.
constexpr int kOtherUid = 65534;

// extra: further environment variables; unset: variables of this process it does not get.
// asOther: run with kOtherUid's ids (root only).
ToolRun RunTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& extra = {}, bool asOther = false, int timeoutMs = 120000,
                const QStringList& unset = {});

// True when this test may run programs as another user.
bool CanRunAsOther();

}  // namespace qzm::test
