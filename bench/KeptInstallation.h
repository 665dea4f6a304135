#pragma once
// The installation a benchmark builds and fills once and keeps for later runs, since filling
// year files of 999 inverters takes minutes.

#include <QString>

#include <functional>

namespace qzm {

// QZM_BENCH_DIR (default: `defaultFolder` beside the binary) / `name`. On the first run the
// installation is built and `fill` runs on it; a filled one is marked and taken as it is.
// Empty when building or filling failed.
QString KeptInstallation(const QString& defaultFolder, const QString& name,
                         const std::function<bool(const QString& home)>& fill);

}  // namespace qzm
