#include "InstallationPaths.h"

#include <QDir>
#include <QSettings>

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
  QSettings cfg(state.CfgFileName, QSettings::IniFormat);
  state.DBPassword = cfg.value(QStringLiteral("Database/Password"), kDefaultDbPassword).toString();
}

}  // namespace qzm

namespace qzm {

void WriteLanguage(const SharedState& state) {
  QSettings cfg(state.CfgFileName, QSettings::IniFormat);
  cfg.setValue(QStringLiteral("System/SystemLanguage"), state.iLanguage);
  cfg.sync();
}

}  // namespace qzm
