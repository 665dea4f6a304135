/*
 * Builds a year file from SQL held as a Qt resource. The script is read and split into statements,
 * grants for the readers are appended, and CreateDatabase gets the whole list in one call. The
 * order matters: a grant can only name a table that an earlier statement has made.
 */
#include "YearFileSchema.h"

#include <QFile>
#include <QRegularExpression>

// The schema is compiled into this static library; registering it cannot happen inside a
// namespace.
static void InitYearFileSchema() {
  // Without this call the linker may drop a static library's resource, and opening it would fail.
  Q_INIT_RESOURCE(YearFileSchema);
}

namespace qzm {

QStringList YearFileStatements() {
  InitYearFileSchema();
  QFile file(QStringLiteral(":/storage/history.sql"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return SplitSchema(QString::fromUtf8(file.readAll()));
}

QStringList YearFileTables() {
  return {QStringLiteral("DETAILHISTORY"), QStringLiteral("TOTALPOWER"),
          QStringLiteral("DAYENERGY"), QStringLiteral("MIDAYENERGY"),
          QStringLiteral("MIMONTHENERGY")};
}

bool IsPlainUserName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
  return plain.match(name).hasMatch();
}

QStringList ReadGrants(const QStringList& tables, const QStringList& readers) {
  // Names cannot be bound parameters; only plain ones are put into the statement.
  QStringList grants;
  // Two readers and the five tables give ten statements; a name such as "a b" is skipped and the
  // rest go on.
  for (const QString& reader : readers) {
    if (!IsPlainUserName(reader.trimmed())) continue;
    for (const QString& table : tables)
      grants << QStringLiteral("GRANT SELECT ON %1 TO USER %2").arg(table, reader.trimmed());
  }
  return grants;
}

bool CreateYearFile(const QString& name, const DatabaseLogin& login, const QStringList& readers,
                    QString* error) {
  const QStringList schema = YearFileStatements();
  // Also true when the resource did not open, so no database without tables is attempted.
  if (schema.isEmpty()) {
    if (error) *error = QStringLiteral("the year-file schema is missing from the build");
    return false;
  }
  return CreateDatabase(name, schema + ReadGrants(YearFileTables(), readers), error, login);
}

}  // namespace qzm
