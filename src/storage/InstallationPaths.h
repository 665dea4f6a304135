#pragma once
// File names of an installation folder and the database access values taken from it.

#include <QString>

#include "core/Installation.h"

namespace qzm {

class ConfigFile;

inline const QString kCfgFile = QStringLiteral("qzmsys.cfg");
inline const QString kResFile = QStringLiteral("QZMRes.rcc");
inline const QString kSysDbFile = QStringLiteral("SysData/QZMSYSTEM.FDB");
inline const QString kDetailTemplateFile = QStringLiteral("SysData/QZMDETAIL.FDB");
inline const QString kDataDir = QStringLiteral("Data/");
inline const QString kJournalFile = QStringLiteral("SysData/recording.journal");

// The password used when a database is reached through a server; the embedded engine
// ignores it. It lives in the configuration file, section "Database", key "Password".
inline const QString kDefaultDbPassword = QStringLiteral("quillfern");

// The installation in homeDir: HomeDir (with a trailing separator), the file paths and the
// database access values from section [Database] of its configuration file `cfg`: Server
// (empty: the installation's own files), Path (the databases' folder on the server), User
// (default SYSDBA), Password (or its default) and Readers (server users the station lets read
// the year files it creates).
Installation ReadInstallation(const QString& homeDir, const ConfigFile& cfg);
// The same, reading the folder's configuration file (tools and tests; the station reads its
// configuration once, with everything else in it).
Installation ReadInstallation(const QString& homeDir);
// The configuration file of the installation in homeDir.
QString ConfigFileOf(const QString& homeDir);

// At exit: the interface language goes into the configuration file, when it changed.
bool WriteLanguage(const QString& cfgFileName, int language, QString* error = nullptr);

}  // namespace qzm
