#include "InstallationPaths.h"

#include <QDir>

#include "core/ConfigFile.h"
#include "core/SharedState.h"

namespace qzm {

void ApplyInstallationPaths(SharedState& state, const QString& homeDir) {
  QString home = QDir::cleanPath(QDir(homeDir).absolutePath());
  if (!home.endsWith(QLatin1Char('/'))) home += QLatin1Char('/');
  state.HomeDir = home;
  state.CfgFileName = home + kCfgFile;
  state.ResDllFileName = home + kResFile;
  state.SysDBFileName = home + kSysDbFile;
  state.DetailTemplateFileName = home + kDetailTemplateFile;
  state.DBUser = QStringLiteral("SYSDBA");
  state.DBPort = 3050;
  state.DBPassword = ConfigFile(state.CfgFileName)
                         .Value(QStringLiteral("Database/Password"))
                         .value_or(kDefaultDbPassword);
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
