#pragma once
// Real full disks for the tests of writes that must fail: a small tmpfs mounted for one test
// (which needs root; a test skips with why() when it cannot be mounted), filled to the
// last byte or to a few bytes; and /dev/full, checked to be still the device afterwards.

#include <QString>
#include <QTemporaryDir>

namespace qzm::test {

class SmallDisk {
 public:
  // Mounts a tmpfs of `bytes` on a new temporary folder (`mount -t tmpfs -o size=…`).
  explicit SmallDisk(qint64 bytes = 256 * 1024);
  // The same on `folder` (made when missing), in place of what it holds.
  SmallDisk(const QString& folder, qint64 bytes);
  // Unmounts it (lazily where something still holds it) and removes the folder.
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  QString why() const { return why_; }  // why it is not mounted
  QString path() const { return at_; }
  QString filePath(const QString& name) const { return at_ + QLatin1Char('/') + name; }

  // Fills the disk with the file "filler" until no byte is left, then gives back `leave`
  // bytes (whole pages); false with the reason when that cannot be done.
  bool Fill(qint64 leave, QString* error);
  qint64 FreeBytes() const;
  // Remounts it read-only: no file can be made on it.
  bool MakeReadOnly(QString* error);
  // Gives it another size, keeping what it holds.
  bool Resize(qint64 bytes, QString* error);

 private:
  void Mount(qint64 bytes);
  QTemporaryDir dir_;
  QString at_;
  bool mounted_ = false;
  QString why_;
};

// Whether /dev/full is the character device 1,7 (a writer that replaced it by renaming a
// file over it would leave a regular file there).
bool DevFullIsTheDevice();
// Makes /dev/full the device again after such a writer; false if it cannot.
bool RestoreDevFull();

}  // namespace qzm::test
