#pragma once
// Reads a database file through a connection of the test's own, for checking what the
// station stored (after it has let go of the file).

#include <QString>
#include <QVariantList>

#include <vector>

namespace qzm {

// Rows of `sql` with `values` bound in order; a failing open or query fails the current test.
std::vector<QVariantList> QueryRows(const QString& file, const QString& sql,
                                    const QVariantList& values = {});

// Runs `sql` once per entry of `rows` (its values bound in order), in one transaction on one
// connection; a failure fails the current test.
void ExecRows(const QString& file, const QString& sql, const std::vector<QVariantList>& rows);

}  // namespace qzm

namespace qzm {

// The engine's full validation of a database file (gfix -v -full), run in a process of its
// own: no connection of this process may hold the file. True when it found no error (warnings
// of orphan pages, which a cut leaves and the engine reuses, are no damage); *report holds
// what it printed. A database on a server ("host/port:path") is validated by the server, with
// SYSDBA's `password` (handed over in the environment, never on a command line).
bool ValidateDatabase(const QString& file, QString* report, const QString& password = {});

}  // namespace qzm
