#include "InstallationTables.h"

namespace zelsim {

std::unique_ptr<CodeTables> InstallationTables(const QString& home, QString* error) {
  if (!home.isEmpty()) {
    *error = QStringLiteral("reading calibration files is not built in yet");
    return nullptr;
  }
  return std::make_unique<LinearTables>();
}

}  // namespace zelsim
