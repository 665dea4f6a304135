#pragma once
// Marks a running station so that a second start on the same installation ends at once. The
// lock lives in the installation folder: two stations on one installation would write the
// same files, whatever their temporary folders. A lock left by a crashed station is taken over,
// also one it was cut off making. The installation builder takes the same lock while it
// writes, so that it never changes what a running station holds.

#include <QLockFile>
#include <QString>

#include <memory>

namespace qzm {

class SingleInstance {
 public:
  enum class Claim {
    Acquired,  // this process is the only one on the installation
    Held,      // another station (or the installation builder) holds it
    Unusable,  // the lock cannot be made there: see problem()
  };

  // homeDir: the installation folder.
  explicit SingleInstance(const QString& homeDir,
                          const QString& name = QStringLiteral("QZMMainMenu44"));
  // The mark is held from Acquired until destruction.
  Claim claim();
  // True when this process is the only station.
  bool acquire() { return claim() == Claim::Acquired; }
  // Why the lock could not be made (no such folder, not writable by this user); empty
  // otherwise.
  const QString& problem() const { return problem_; }

 private:
  QString home_;
  QString path_;
  std::unique_ptr<QLockFile> lock_;
  QString problem_;
};

// What keeps a station (or the installation builder) from working in homeDir: the folder
// missing, not a folder, or not readable and writable by the user this process runs as.
// Empty when the folder can be used.
QString InstallationFolderProblem(const QString& homeDir);

}  // namespace qzm
