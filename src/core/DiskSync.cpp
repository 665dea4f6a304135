/*
 * Forces file data or a folder's entries onto the disk, with _commit on Windows and fsync
 * elsewhere, and hands back the system's reason on failure.
 */
#include "DiskSync.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qzm {

namespace {
bool Failed(QString* error) {
  if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
  return false;
}
}  // namespace

bool SyncToDisk(QFile& file, QString* error) {
  // Qt's own buffer must reach the system first, because syncing the handle covers only what the
  // system already holds.
  if (!file.flush()) {
    if (error) *error = file.errorString();
    return false;
  }
#ifdef Q_OS_WIN
  if (_commit(file.handle()) != 0) return Failed(error);
#else
  if (::fsync(file.handle()) != 0) return Failed(error);
#endif
  return true;
}

bool SyncPath(const QString& path, QString* error) {
#ifdef Q_OS_WIN
  Q_UNUSED(path);
  Q_UNUSED(error);
  return true;
#else
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failed(error);
  const bool ok = ::fsync(fd) == 0;
  // The reason is taken before close, which may change errno.
  if (!ok) Failed(error);
  ::close(fd);
  return ok;
#endif
}

}  // namespace qzm
