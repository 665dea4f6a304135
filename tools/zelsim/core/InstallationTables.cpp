/*
 * An empty home yields evenly spaced tables; otherwise the folder must exist and load, or the
 * result is null with the reason in error.
 */
#include "InstallationTables.h"

#include <QDir>

namespace zelsim {

std::unique_ptr<CodeTables> InstallationTables(const QString& home, QString* error) {
  if (home.isEmpty()) return std::make_unique<LinearTables>();
  if (!QDir(home).exists()) {
    *error = QStringLiteral("installation folder %1 does not exist").arg(home);
    return nullptr;
  }
  auto tables = std::make_unique<CalibrationTables>();
  if (!tables->Load(home, error)) return nullptr;
  return tables;
}

}  // namespace zelsim
