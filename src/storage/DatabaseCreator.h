#pragma once
// Creates a new database through the client library (the Qt driver can only open existing
// databases) and runs a schema script in it: a local file through the embedded engine, or a
// file on a Firebird server named "host[/port]:path".

#include <QString>
#include <QStringList>

namespace qzm {

// Who creates the database; the embedded engine takes the user as the owner and ignores the
// password, a server checks both.
struct DatabaseLogin {
  QString user = QStringLiteral("SYSDBA");
  QString password;
};

// Splits a schema script into statements: a line holding only ";" ends a statement and
// lines starting with "--" are comments.
QStringList SplitSchema(const QString& script);

// Creates `name` as a UTF8 database and runs `statements`, each committed. Refuses to touch an
// existing database; a half-built one is dropped again on failure. A local file gets its name
// only once it is finished (it is built as `name`.part), so no failure or kill leaves an
// unfinished database under it. The password never appears in the error text.
bool CreateDatabase(const QString& name, const QStringList& statements, QString* error,
                    const DatabaseLogin& login = {});

// Whether `name` exists: a local file is looked at, a database on a server is attached to
// (anything but "no such file" counts as existing, so that opening it tells the reason).
bool DatabaseExists(const QString& name, const DatabaseLogin& login);

// True when `name` names a database on a server ("host[/port]:path") rather than a local file.
bool IsServerDatabase(const QString& name);

}  // namespace qzm
