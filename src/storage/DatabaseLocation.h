#pragma once
// Where the station's databases are: the installation's own files through the embedded engine,
// or a folder on a Firebird server, named "host[/port]:path" ([Database] Server and Path of
// qzmsys.cfg). And the engine's words for a database that cannot be opened, turned into a
// message that names the server and the file and says what to do.

#include <QString>

#include "core/Installation.h"
#include "storage/DatabaseCreator.h"

namespace qzm {

struct SystemSettings;

inline const QString kServerSysDbFile = QStringLiteral("QZMSYSTEM.FDB");

bool OnServer(const Installation& install);

// "host[/port]:<Path>/<file>", the name a connection gives a database on the server.
QString ServerDatabaseName(const Installation& install, const QString& file);

// The server's user and password of the installation.
DatabaseLogin LoginOf(const Installation& install);

// The message for a database that failed to open with `engineText` (the driver's words).
// The texts are the station's, in its current language.
QString DescribeOpenError(const SystemSettings& settings, const Installation& install,
                          const QString& database, const QString& engineText);

}  // namespace qzm
