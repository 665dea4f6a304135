#pragma once
// The look-up tables the simulator inverts: the installation's calibration files when a folder
// is given, evenly spaced tables otherwise.

#include "CodeTables.h"

#include <QString>

#include <memory>

namespace zelsim {

std::unique_ptr<CodeTables> InstallationTables(const QString& home, QString* error);

}  // namespace zelsim
