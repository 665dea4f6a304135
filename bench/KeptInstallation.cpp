/*
 * Builds and fills a benchmark's installation once, then hands out the same folder for as long as
 * its marker file exists.
 */
#include "KeptInstallation.h"

#include "Installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace qzm {

QString KeptInstallation(const QString& defaultFolder, const QString& name,
                         const std::function<bool(const QString& home)>& fill) {
  QString dir = qEnvironmentVariable("QZM_BENCH_DIR");
  if (dir.isEmpty())
    dir = QCoreApplication::applicationDirPath() + QLatin1Char('/') + defaultFolder;
  const QString home = dir + QLatin1Char('/') + name;
  const QString marker = home + QStringLiteral("/filled");
  if (QFileInfo::exists(marker)) return home;
  // Without the marker, anything here may be left from an unfinished fill, so building starts from
  // nothing.
  QDir(home).removeRecursively();
  QString error;
  if (!BuildInstallation(home, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return {};
  }
  QElapsedTimer timer;
  timer.start();
  if (!fill(home)) return {};
  std::fprintf(stderr, "filled in %.0f s\n", timer.elapsed() / 1000.0);
  // Made only after the fill succeeded; its existence alone counts, so it stays empty.
  QFile(marker).open(QIODevice::WriteOnly);
  return home;
}

}  // namespace qzm
