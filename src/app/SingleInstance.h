#pragma once
// Marks a running station so that a second start ends at once. The lock lives in the user's
// temporary folder, so one station runs per user login; a lock left by a crashed station is
// taken over.

#include <QLockFile>
#include <QString>

#include <memory>

namespace qzm {

class SingleInstance {
 public:
  explicit SingleInstance(const QString& name = QStringLiteral("QZMMainMenu44"));
  // True when this process is the only station; the mark is held until destruction.
  bool acquire();

 private:
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace qzm
