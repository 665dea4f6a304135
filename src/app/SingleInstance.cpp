#include "SingleInstance.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace qzm {

namespace {

// A station writes its details into the lock file the moment it makes it; a file still without
// them after this long was left by a station cut off in between.
constexpr qint64 kUnwrittenLockMs = 5000;

}  // namespace

SingleInstance::SingleInstance(const QString& homeDir, const QString& name)
    : path_(QDir(homeDir).filePath(name + QStringLiteral(".lock"))),
      lock_(std::make_unique<QLockFile>(path_)) {
  lock_->setStaleLockTime(0);  // stale only when its process is gone
}

bool SingleInstance::acquire() {
  if (lock_->tryLock(0)) return true;
  // The lock file cannot tell whose it is: its process is not known to be gone, so the lock
  // would hold against every start from now on.
  qint64 pid = 0;
  QString host;
  QString application;
  const QFileInfo file(path_);
  if (lock_->error() != QLockFile::LockFailedError ||
      lock_->getLockInfo(&pid, &host, &application) ||
      file.lastModified().msecsTo(QDateTime::currentDateTime()) < kUnwrittenLockMs)
    return false;
  return lock_->removeStaleLockFile() && lock_->tryLock(0);
}

}  // namespace qzm
