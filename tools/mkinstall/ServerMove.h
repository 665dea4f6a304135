#pragma once
// Moves an installation's history onto a Firebird server: the system database and every year
// file are made there from the schema, their rows copied, and the copy checked (rows per table,
// energy sums) before the installation's configuration is pointed at the server. The local
// files are left as they are.

#include <QString>
#include <QStringList>

#include "storage/DatabaseCreator.h"

namespace qzm {

struct ServerTarget {
  QString server;  // "host" or "host/port"
  QString path;    // the databases' folder on the server
  DatabaseLogin login;
  QStringList readers;  // server users allowed to read what is moved
};

// Copies and checks everything; on success sets Server, Path, User, Password (and Readers when
// given) in the installation's qzmsys.cfg. `report` gets one line per database (rows and energy
// compared). Never replaces a database that already exists on the server. A move that was cut
// off goes on where it stopped: the databases it finished (listed in SysData/server-move.done
// as each is checked) are kept, and a database on the server it did not finish is named with
// how to remove it. False with the reason.
bool MoveToServer(const QString& homeDir, const ServerTarget& target, QStringList* report,
                  QString* error);

// The system database made from the schema at `name`, letting `readers` read it.
bool CreateSystemDatabase(const QString& name, const DatabaseLogin& login,
                          const QStringList& readers, QString* error);

}  // namespace qzm
