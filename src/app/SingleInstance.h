#pragma once
// Marks a running station so that a second start on the same installation ends at once. The
// lock lives in the installation folder: two stations on one installation would write the
// same files, whatever their temporary folders. A lock left by a crashed station is taken over,
// also one it was cut off making.

#include <QLockFile>
#include <QString>

#include <memory>

namespace qzm {

class SingleInstance {
 public:
  // homeDir: the installation folder.
  explicit SingleInstance(const QString& homeDir,
                          const QString& name = QStringLiteral("QZMMainMenu44"));
  // True when this process is the only station; the mark is held until destruction.
  bool acquire();

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace qzm
