#include "InstallationPaths.h"

#include <QDir>

#include "core/ConfigFile.h"
#include "core/SharedState.h"
#include "storage/DatabaseLocation.h"

namespace qzm {

void ApplyInstallationPaths(SharedState& state, const QString& homeDir) {
  QString home = QDir::cleanPath(QDir(homeDir).absolutePath());
  if (!home.endsWith(QLatin1Char('/'))) home += QLatin1Char('/');
  state.HomeDir = home;
  state.CfgFileName = home + kCfgFile;
  state.ResDllFileName = home + kResFile;
  state.SysDBFileName = home + kSysDbFile;
  state.DetailTemplateFileName = home + kDetailTemplateFile;
  state.DBPort = 3050;
  const ConfigFile cfg(state.CfgFileName);
  const auto setting = [&cfg](const char* key, const QString& fallback) {
    return cfg.Value(QStringLiteral("Database/") + QLatin1String(key)).value_or(fallback).trimmed();
  };
  state.DBPassword = cfg.Value(QStringLiteral("Database/Password")).value_or(kDefaultDbPassword);
  state.DBUser = setting("User", QString());
  if (state.DBUser.isEmpty()) state.DBUser = QStringLiteral("SYSDBA");
  state.DBServer = setting("Server", QString());
  state.DBPath = QDir::cleanPath(setting("Path", QString()));
  if (state.DBPath == QLatin1String(".")) state.DBPath.clear();
  state.DBReaders = setting("Readers", QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (QString& reader : state.DBReaders) reader = reader.trimmed();
  // On a server the system database is in the server's folder, beside the year files.
  if (OnServer(state)) state.SysDBFileName = ServerDatabaseName(state, kServerSysDbFile);
}

}  // namespace qzm

namespace qzm {

bool WriteLanguage(const SharedState& state, QString* error) {
  // Only a change is written, and only its line: the rest of the file stays as the installer
  // left it.
  ConfigFile cfg(state.CfgFileName);
  const QString key = QStringLiteral("System/SystemLanguage");
  const QString value = QString::number(state.iLanguage);
  if (cfg.Value(key) == value) return true;
  cfg.Set(key, value);
  return cfg.Save(error);
}

}  // namespace qzm
