#pragma once
// A new year file made by SQL from the year-file schema (tables, per-day tables with their
// triggers, indexes): the same path for a local file and for a file on a Firebird server,
// where no template file can be copied to.

#include <QString>
#include <QStringList>

#include "storage/DatabaseCreator.h"

namespace qzm {

// The statements of the year-file schema.
QStringList YearFileStatements();

// Statements granting read access on every table of a station database to `readers`
// (server user names; invalid names are left out).
QStringList ReadGrants(const QStringList& tables, const QStringList& readers);

// The tables of a year file.
QStringList YearFileTables();

// Creates the year file `name` (a local path or "host[/port]:path") and lets `readers` read
// it; false with the reason. Never replaces an existing file.
bool CreateYearFile(const QString& name, const DatabaseLogin& login, const QStringList& readers,
                    QString* error);

// A server user name that can go into a statement as it is: letters, digits, '_' and '$'.
bool IsPlainUserName(const QString& name);

}  // namespace qzm
