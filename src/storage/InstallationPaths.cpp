/*
 * Turns an installation folder into absolute file names and database access values, and stores the
 * interface language. Each path is built on one normalised folder string, so constants such as
 * kCfgFile can simply be appended. The system database starts as a local file and is renamed last,
 * once the server and path settings that decide it are filled in.
 */
#include "InstallationPaths.h"

#include <QDir>

#include "core/ConfigFile.h"
#include "storage/DatabaseLocation.h"

namespace qzm {

namespace {

QString HomeOf(const QString& homeDir) {
  QString home = QDir::cleanPath(QDir(homeDir).absolutePath());
  // cleanPath drops a trailing separator except on a root: "/opt/x/" becomes "/opt/x" and gets it
  // back, while "/" stays single.
  if (!home.endsWith(QLatin1Char('/'))) home += QLatin1Char('/');
  return home;
}

}  // namespace

QString ConfigFileOf(const QString& homeDir) {
  return HomeOf(homeDir) + kCfgFile;
}

Installation ReadInstallation(const QString& homeDir, const ConfigFile& cfg) {
  Installation in;
  const QString home = HomeOf(homeDir);
  in.HomeDir = home;
  in.CfgFileName = home + kCfgFile;
  in.ResDllFileName = home + kResFile;
  in.SysDBFileName = home + kSysDbFile;
  in.DetailTemplateFileName = home + kDetailTemplateFile;
  in.JournalFileName = home + kJournalFile;
  const auto setting = [&cfg](const char* key, const QString& fallback) {
    return cfg.Value(QStringLiteral("Database/") + QLatin1String(key)).value_or(fallback).trimmed();
  };
  // Read without the trimming lambda, so blanks around a password survive.
  in.DBPassword = cfg.Value(QStringLiteral("Database/Password")).value_or(kDefaultDbPassword);
  in.DBUser = setting("User", QString());
  // Tested after trimming, so a missing and a blank user both end here.
  if (in.DBUser.isEmpty()) in.DBUser = QStringLiteral("SYSDBA");
  in.DBServer = setting("Server", QString());
  in.DBPath = QDir::cleanPath(setting("Path", QString()));
  // cleanPath reduces "./" to ".", which counts as no path.
  if (in.DBPath == QLatin1String(".")) in.DBPath.clear();
  in.DBReaders = setting("Readers", QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (QString& reader : in.DBReaders) reader = reader.trimmed();
  // On a server the system database is in the server's folder, beside the year files.
  if (OnServer(in)) in.SysDBFileName = ServerDatabaseName(in, kServerSysDbFile);
  return in;
}

Installation ReadInstallation(const QString& homeDir) {
  return ReadInstallation(homeDir, ConfigFile(ConfigFileOf(homeDir)));
}

bool WriteLanguage(const QString& cfgFileName, int language, QString* error) {
  // Only a change is written, and only its line: the rest of the file stays as the installer
  // left it.
  ConfigFile cfg(cfgFileName);
  const QString key = QStringLiteral("System/SystemLanguage");
  const QString value = QString::number(language);
  // A missing key compares unequal to any value, so it is written.
  if (cfg.Value(key) == value) return true;
  cfg.Set(key, value);
  return cfg.Save(error);
}

}  // namespace qzm
