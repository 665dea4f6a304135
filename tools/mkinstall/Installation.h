#pragma once
// Builds a complete installation folder: the system database with its one settings row,
// the empty year-file template, the calibration files and the configuration file.
// Used by the qzm-mkinstall tool, the tests, the demo and the benchmarks.

#include <QString>

namespace qzm {

// Creates whatever is missing below homeDir; an existing database or file is never
// overwritten. False with a reason in *error when a part could not be made.
bool BuildInstallation(const QString& homeDir, QString* error = nullptr);

}  // namespace qzm
