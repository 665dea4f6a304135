#pragma once
// Creates a new database file through the client library (the Qt driver can only open
// existing databases) and runs a schema script in it.

#include <QString>
#include <QStringList>

namespace qzm {

// Splits a schema script into statements: a line holding only ";" ends a statement and
// lines starting with "--" are comments.
QStringList SplitSchema(const QString& script);

// Creates `path` as an embedded UTF8 database and runs `statements`, each committed.
// Refuses to touch an existing file; a half-built file is removed again on failure.
bool CreateDatabase(const QString& path, const QStringList& statements, QString* error);

}  // namespace qzm
