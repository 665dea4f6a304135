#include "SingleInstance.h"

#include <QDir>

namespace qzm {

SingleInstance::SingleInstance(const QString& homeDir, const QString& name)
    : lock_(std::make_unique<QLockFile>(QDir(homeDir).filePath(name + QStringLiteral(".lock")))) {
  lock_->setStaleLockTime(0);  // stale only when its process is gone
}

bool SingleInstance::acquire() {
  return lock_->tryLock(0);
}

}  // namespace qzm
