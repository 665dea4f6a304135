#include "Installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "core/ConfigFile.h"
#include "core/ResourceCopy.h"

#include "CalibrationWriter.h"
#include "storage/DatabaseCreator.h"
#include "storage/InstallationPaths.h"
#include "storage/YearFileSchema.h"

// The schema scripts are compiled into this static library; registering them cannot happen
// inside a namespace.
static void InitSchemaResource() {
  Q_INIT_RESOURCE(schema);
}

namespace qzm {

namespace {

QString ReadSchema(const QString& name) {
  QFile file(QStringLiteral(":/schema/") + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

bool CreateFromSchema(const QString& path, const QString& schema, QString* error) {
  if (QFileInfo::exists(path)) return true;  // never overwrite an installed database
  const QString script = ReadSchema(schema);
  if (script.isEmpty()) {
    if (error) *error = QStringLiteral("schema %1 is missing from the build").arg(schema);
    return false;
  }
  return CreateDatabase(path, SplitSchema(script), error);
}

// The year-file template of earlier stations (the station now makes its year files from the
// schema), made the way the station makes a year file; kept for the tools that copy it.
bool CreateTemplate(const QString& path, QString* error) {
  if (QFileInfo::exists(path)) return true;
  return CreateYearFile(path, {}, {}, error);
}

// The calibration tables of every model; a set already in place is kept.
bool WriteCalibrationFiles(const QString& home, QString* error) {
  if (QFileInfo::exists(home + QStringLiteral("/MIArray"))) return true;
  return WriteCalibrationSet(home, error);
}

bool WriteConfigFile(const QString& path, QString* error) {
  if (QFileInfo::exists(path)) return true;
  ConfigFile cfg(path);
  cfg.Set(QStringLiteral("System/SystemLanguage"), QStringLiteral("0"));
  cfg.Set(QStringLiteral("Database/Password"), kDefaultDbPassword);
  QString why;
  if (cfg.Save(&why)) return true;
  if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, why);
  return false;
}

// The pictures of the splash and about windows: the copy installed with the programs
// (<prefix>/share/qzmstation beside <prefix>/bin), else the one the build packed.
QString PackedResourceFile() {
  if (QCoreApplication::instance()) {
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/qzmstation/") + kResFile;
    if (QFileInfo::exists(installed)) return installed;
  }
  return QStringLiteral(QZM_RES_FILE);
}

// A copy in place is the station's to bring up to date (see core/ResourceCopy.h).
bool WriteResourceFile(const QString& path, QString* error) {
  const QString built = PackedResourceFile();
  if (QFileInfo::exists(path) || !QFileInfo::exists(built)) return true;
  return CopyResourceFile(built, path, error);
}

}  // namespace

bool BuildInstallation(const QString& homeDir, QString* error) {
  InitSchemaResource();
  const QDir home(homeDir);
  if (!home.mkpath(QStringLiteral("SysData"))) {
    if (error) *error = QStringLiteral("cannot create %1").arg(home.filePath("SysData"));
    return false;
  }
  return CreateFromSchema(home.filePath(kSysDbFile), QStringLiteral("system.sql"), error) &&
         CreateTemplate(home.filePath(kDetailTemplateFile), error) &&
         WriteCalibrationFiles(home.absolutePath(), error) &&
         WriteConfigFile(home.filePath(kCfgFile), error) &&
         WriteResourceFile(home.filePath(kResFile), error);
}

}  // namespace qzm
