/*
 * Gives tests a real file system that can run out of space, by mounting a size-limited tmpfs on a
 * folder. Construction mounts it or leaves the reason in why_; after that a test can resize it,
 * fill it to a chosen remainder or turn it read-only, and destruction unmounts it. Two free
 * functions check and restore the /dev/full device node.
 */
#include "FullDisk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cerrno>

namespace qzm::test {

SmallDisk::SmallDisk(qint64 bytes) : at_(dir_.path()) {
  if (!dir_.isValid()) {
    why_ = QStringLiteral("no temporary folder: ") + dir_.errorString();
    return;
  }
  Mount(bytes);
}

// Whatever the folder already holds is hidden by the mount until it is unmounted again.
SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : at_(folder) {
  if (!QDir().mkpath(folder)) {
    why_ = QStringLiteral("cannot make ") + folder;
    return;
  }
  Mount(bytes);
}

void SmallDisk::Mount(qint64 bytes) {
  const QByteArray options = "size=" + QByteArray::number(bytes);
  if (::mount("tmpfs", QFile::encodeName(at_).constData(), "tmpfs",
              MS_NOSUID | MS_NODEV | MS_NOEXEC, options.constData()) != 0) {
    why_ = QStringLiteral(
               "cannot mount a %1-byte tmpfs on %2 (%3; the full-disk tests need "
               "root or CAP_SYS_ADMIN)")
               .arg(bytes)
               .arg(at_, qt_error_string(errno));
    return;
  }
  mounted_ = true;
}

// A remount keeps the files. The flags are repeated because a remount replaces the old set, and
// MS_RDONLY is not among them, so this also makes a read-only disk writable again.
bool SmallDisk::Resize(qint64 bytes, QString* error) {
  const QByteArray options = "size=" + QByteArray::number(bytes);
  if (::mount(nullptr, QFile::encodeName(at_).constData(), nullptr,
              MS_REMOUNT | MS_NOSUID | MS_NODEV | MS_NOEXEC, options.constData()) == 0)
    return true;
  *error = QStringLiteral("resizing: ") + qt_error_string(errno);
  return false;
}

SmallDisk::~SmallDisk() {
  if (!mounted_) return;
  const QByteArray at = QFile::encodeName(at_);
  // A plain unmount fails while a file on the disk is still open. MNT_DETACH then takes it out of
  // the folder tree at once and lets the kernel finish when the last user is gone.
  if (::umount2(at.constData(), 0) != 0) ::umount2(at.constData(), MNT_DETACH);
}

qint64 SmallDisk::FreeBytes() const {
  struct statvfs vfs;
  if (::statvfs(QFile::encodeName(at_).constData(), &vfs) != 0) return -1;
  return static_cast<qint64>(vfs.f_bavail) * static_cast<qint64>(vfs.f_frsize);
}

bool SmallDisk::Fill(qint64 leave, QString* error) {
  const QByteArray filler = QFile::encodeName(filePath(QStringLiteral("filler")));
  // O_TRUNC empties a filler from an earlier call, so each call measures from the space the other
  // files leave.
  const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = QStringLiteral("cannot make the filler: ") + qt_error_string(errno);
    return false;
  }
  const QByteArray page(4096, 'f');
  qint64 size = 0;
  for (;;) {
    // A write near the end may be short, so the bytes actually written are counted; the next one
    // then meets ENOSPC and ends the loop.
    const ssize_t n = ::write(fd, page.constData(), static_cast<size_t>(page.size()));
    if (n > 0) {
      size += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != ENOSPC) {
      *error = QStringLiteral("filling: ") + qt_error_string(errno);
      ::close(fd);
      return false;
    }
    break;
  }
  // Space comes back in whole pages. With 4096-byte pages and 1048576 bytes written, a leave of
  // 8192 cuts the filler to 1040384 and frees two pages.
  bool ok = leave <= 0 || ::ftruncate(fd, size > leave ? size - leave : 0) == 0;
  if (!ok) *error = QStringLiteral("giving back space: ") + qt_error_string(errno);
  ::close(fd);
  if (ok && FreeBytes() < leave) {
    *error = QStringLiteral("%1 bytes free, not %2").arg(FreeBytes()).arg(leave);
    ok = false;
  }
  return ok;
}

bool SmallDisk::MakeReadOnly(QString* error) {
  // The kernel refuses this while a file on the disk is open for writing, so writers must have
  // closed theirs first.
  if (::mount(nullptr, QFile::encodeName(at_).constData(), nullptr,
              MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0)
    return true;
  *error = QStringLiteral("remounting read-only: ") + qt_error_string(errno);
  return false;
}

bool DevFullIsTheDevice() {
  struct stat st;
  // lstat() does not follow links, so a symbolic link at this path does not pass for the device,
  // nor does a regular file.
  return ::lstat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 &&
         minor(st.st_rdev) == 7;
}

bool RestoreDevFull() {
  if (DevFullIsTheDevice()) return true;
  ::unlink("/dev/full");
  // The umask trims the mode given to mknod(), for example 0666 to 0644 under 022, so chmod() sets
  // it again.
  return ::mknod("/dev/full", S_IFCHR | 0666, makedev(1, 7)) == 0 &&
         ::chmod("/dev/full", 0666) == 0 && DevFullIsTheDevice();
}

}  // namespace qzm::test
