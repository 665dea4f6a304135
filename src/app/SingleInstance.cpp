#include "SingleInstance.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace qzm {

namespace {

// A station writes its details into the lock file the moment it makes it; a file still without
// them after this long was left by a station cut off in between.
constexpr qint64 kUnwrittenLockMs = 5000;

// The user this process runs as, by name where the system knows one.
QString CurrentUser() {
#ifdef Q_OS_UNIX
  if (const passwd* pw = ::getpwuid(::geteuid())) return QString::fromLocal8Bit(pw->pw_name);
  return QStringLiteral("uid %1").arg(::geteuid());
#else
  return qEnvironmentVariable("USERNAME");
#endif
}

}  // namespace

QString InstallationFolderProblem(const QString& homeDir) {
  const QFileInfo folder(homeDir);
  const QString path = QDir::toNativeSeparators(folder.absoluteFilePath());
  if (!folder.exists())
    return QStringLiteral("The installation folder %1 does not exist.").arg(path);
  if (!folder.isDir()) return QStringLiteral("%1 is not a folder.").arg(path);
  if (!folder.isReadable() || !folder.isWritable() || !folder.isExecutable()) {
    const QString user = CurrentUser();
    const QString owner = folder.owner();
    return QStringLiteral(
               "The installation folder %1 is not readable and writable by the user %2%3.")
        .arg(path, user,
             owner.isEmpty() || owner == user ? QString()
                                              : QStringLiteral(" (it belongs to %1)").arg(owner));
  }
  return {};
}

SingleInstance::SingleInstance(const QString& homeDir, const QString& name)
    : home_(homeDir),
      path_(QDir(homeDir).filePath(name + QStringLiteral(".lock"))),
      lock_(std::make_unique<QLockFile>(path_)) {
  lock_->setStaleLockTime(0);  // stale only when its process is gone
}

SingleInstance::Claim SingleInstance::claim() {
  problem_.clear();
  if (lock_->tryLock(0)) return Claim::Acquired;
  // Only a lock file that is there is held; one that cannot be made says nothing of a station.
  if (lock_->error() != QLockFile::LockFailedError) {
    problem_ = InstallationFolderProblem(home_);
    if (problem_.isEmpty())
      problem_ =
          QStringLiteral("The lock file %1 cannot be made.").arg(QDir::toNativeSeparators(path_));
    return Claim::Unusable;
  }
  // The lock file cannot tell whose it is: its process is not known to be gone, so the lock
  // would hold against every start from now on.
  qint64 pid = 0;
  QString host;
  QString application;
  const QFileInfo file(path_);
  if (lock_->getLockInfo(&pid, &host, &application) ||
      file.lastModified().msecsTo(QDateTime::currentDateTime()) < kUnwrittenLockMs)
    return Claim::Held;
  return lock_->removeStaleLockFile() && lock_->tryLock(0) ? Claim::Acquired : Claim::Held;
}

}  // namespace qzm
