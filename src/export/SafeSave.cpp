#include "SafeSave.h"

// Plain POSIX calls rather than QSaveFile: Qt 6.4's QSaveFile buffers a small write, so
// write() succeeds; the write that fails (ENOSPC) happens in the flush inside commit(), whose
// error commit() does not look at, and it ignores the sync's result too: the empty temporary
// file was renamed over the target and the export reported success. Through a symbolic link
// to a device it made its temporary file beside the device and renamed it over the device
// node itself (as root, /dev/full became a regular file).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/DiskSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace qzm {
namespace {

QByteArray Native(const QString& path) {
  return QFile::encodeName(path);
}

QString Reason(int code) {
  return qt_error_string(code);
}

void Fail(QString* error, const QString& text) {
  if (error) *error = text;
}

// The file that a path names: symbolic links followed to their end, a link that names no
// file yet included (the file is made where it points). Any other trouble is left to the
// open that follows, which names it.
QString FinalTarget(const QString& path, int* code) {
  QString at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(Native(at).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    QByteArray target(static_cast<qsizetype>(st.st_size) + 256, '\0');
    const ssize_t n = ::readlink(Native(at).constData(), target.data(), target.size());
    if (n < 0 || n >= target.size()) return at;  // changed meanwhile: the open tells
    target.truncate(n);
    const QString next = QFile::decodeName(target);
    at = QFileInfo(next).isAbsolute() ? next : QFileInfo(at).path() + QLatin1Char('/') + next;
  }
  *code = ELOOP;
  return {};
}

// Writes every byte, through short writes and interruptions; false with errno set.
bool WriteAll(int fd, const QByteArray& contents) {
  const char* data = contents.constData();
  qsizetype left = contents.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {  // no progress and no reason: take it for a full device
      errno = ENOSPC;
      return false;
    }
    data += n;
    left -= n;
  }
  return true;
}

// fsync, where the file system or device can: one that has nothing to sync (EINVAL, as a
// character device or a pipe answers) has the bytes already.
bool Sync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    return errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
  }
  return true;
}

// A device, a pipe: written in place, as it cannot be replaced. -1: it turned out to be a
// regular file after all (replaced meanwhile), to be written the safe way.
int WriteInPlace(const QString& target, const QByteArray& contents, QString* error) {
  const int fd = ::open(Native(target).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    Fail(error, Reason(errno));
    return 0;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  if (!WriteAll(fd, contents) || !Sync(fd)) {
    Fail(error, Reason(errno));
    ::close(fd);
    return 0;
  }
  if (::close(fd) != 0) {
    Fail(error, Reason(errno));
    return 0;
  }
  return 1;
}

// A new temporary file beside the target, made with the mode a new file gets (0666 less
// the umask); the name is returned, -1 with errno set when none can be made.
int MakeTemporary(const QString& target, QString* name) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    QString suffix;
    for (int i = 0; i < 6; ++i)
      suffix += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
    *name = target + QLatin1Char('.') + suffix;
    const int fd = ::open(Native(*name).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteReplacing(const QString& target, const struct stat* existing, const QByteArray& contents,
                    QString* error) {
  const QString folder = QFileInfo(target).path();
  QString temporary;
  const int fd = MakeTemporary(target, &temporary);
  if (fd < 0) {
    const int code = errno;
    if (!QFileInfo(folder).isDir())
      Fail(error,
           QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder)));
    else
      Fail(error, QStringLiteral("cannot make a temporary file in %1: %2")
                      .arg(QDir::toNativeSeparators(folder), Reason(code)));
    return false;
  }
  if (existing) {
    // The replacement keeps the old file's owner where allowed, and its permissions.
    if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      // Not the owner's to give: the file is the writer's, as any new file.
    }
    if (::fchmod(fd, existing->st_mode & 07777) != 0) {
      // The mode of a new file stays.
    }
  }
  const auto abandon = [&](int code) {
    Fail(error, Reason(code));
    ::unlink(Native(temporary).constData());
    return false;
  };
  if (!WriteAll(fd, contents) || !Sync(fd)) {
    const int code = errno;
    ::close(fd);
    return abandon(code);
  }
  // Some file systems (NFS) tell a failed write only when the file is closed.
  if (::close(fd) != 0) return abandon(errno);
  if (::rename(Native(temporary).constData(), Native(target).constData()) != 0)
    return abandon(errno);
  // The rename itself on disk: the folder's entry. The bytes are under the name already, so
  // a folder that cannot be synced fails nothing.
  SyncFolder(folder, nullptr);
  return true;
}

}  // namespace

bool SaveReplacing(const QString& path, const QByteArray& contents, QString* error) {
  int code = 0;
  const QString target = FinalTarget(path, &code);
  if (target.isEmpty()) {
    Fail(error, Reason(code ? code : ENOENT));
    return false;
  }
  struct stat st;
  const bool exists = ::stat(Native(target).constData(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    Fail(error, Reason(EISDIR));
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    const int written = WriteInPlace(target, contents, error);
    if (written >= 0) return written == 1;
  }
  return WriteReplacing(target, exists && S_ISREG(st.st_mode) ? &st : nullptr, contents, error);
}

}  // namespace qzm
