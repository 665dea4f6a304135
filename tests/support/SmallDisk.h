#pragma once
// A small file system of its own for a test (tmpfs mounted on a folder; the tests run as root),
// to see what a full disk does, and gfix's full validation of a database file.

#include <QString>

namespace qzm {

class SmallDisk {
 public:
  // Mounts a tmpfs of `size` (mount's words: "1m", "1600k") on `folder` (made when missing).
  SmallDisk(const QString& folder, const QString& size);
  ~SmallDisk();  // unmounts (lazily when something still holds a file there)
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Why it is not mounted (not root, no right to mount here, ...); empty when it is.
  const QString& unavailable() const { return unavailable_; }
  // Gives it another size, keeping what it holds; false with the reason.
  bool Resize(const QString& size, QString* error);

 private:
  QString folder_;
  QString unavailable_;
  bool mounted_ = false;
};

// Runs "gfix -v -full" (firebird3.0-utils) on a local database file: empty when it reports
// nothing, else what it said (or why it could not run).
QString GfixValidate(const QString& file);

}  // namespace qzm
