/*
 * SplitSchema cuts a script into statements; CreateDatabase creates the file and runs such a list
 * in order, one transaction per statement. The first error ends the loop and is kept as text in
 * failure, which also decides the result after the database has been detached.
 */
#include "DatabaseCreator.h"

#include <ibase.h>

#include <QFile>
#include <QFileInfo>

#include "storage/EmbeddedEngine.h"

namespace qzm {

namespace {

constexpr unsigned short kDialect = 3;

QString StatusText(const ISC_STATUS* status) {
  QString text;
  char buffer[512];
  const ISC_STATUS* cursor = status;
  // fb_interpret moves the cursor to the next message and returns 0 after the last.
  while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += QString::fromLocal8Bit(buffer);
  }
  return text;
}

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

QStringList SplitSchema(const QString& script) {
  QStringList statements;
  QString current;
  for (const QString& line : script.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("--"))) continue;
    // Semicolons within a line do not split, so a trigger or procedure body stays in one piece.
    if (trimmed == QLatin1String(";")) {
      if (!current.trimmed().isEmpty()) statements << current.trimmed();
      current.clear();
      continue;
    }
    current += line + QLatin1Char('\n');
  }
  // Keeps a last statement that has no closing ";" line.
  if (!current.trimmed().isEmpty()) statements << current.trimmed();
  return statements;
}

bool CreateDatabase(const QString& path, const QStringList& statements, QString* error) {
  if (QFileInfo::exists(path)) return Fail(error, QStringLiteral("%1 already exists").arg(path));
  PrepareEmbeddedEngine();

  QString quoted = QFileInfo(path).absoluteFilePath();
  // A quote in the path is doubled so that it cannot end the SQL string literal.
  quoted.replace(QLatin1Char('\''), QLatin1String("''"));
  // The embedded engine does not check credentials; the user only names the owner.
  const QByteArray create = "CREATE DATABASE '" + QFile::encodeName(quoted) +
                            "' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8";

  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  if (isc_dsql_execute_immediate(status, &db, &tr, 0, create.constData(), kDialect, nullptr))
    return Fail(error, StatusText(status));

  QString failure;
  for (const QString& statement : statements) {
    // The handle must be zero before a transaction starts. Committing each statement makes its
    // tables usable by the next.
    tr = 0;
    if (isc_start_transaction(status, &tr, 1, &db, 0, nullptr)) {
      failure = StatusText(status);
      break;
    }
    const QByteArray sql = statement.toUtf8();
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), kDialect, nullptr)) {
      failure = StatusText(status) + QStringLiteral(" in: ") + statement.left(60);
      ISC_STATUS_ARRAY ignored{};
      isc_rollback_transaction(ignored, &tr);
      break;
    }
    if (isc_commit_transaction(status, &tr)) {
      failure = StatusText(status);
      break;
    }
  }
  // Detaching comes before the removal so the engine no longer holds the file. Its own status
  // array is not examined, so only failure counts.
  ISC_STATUS_ARRAY detachStatus{};
  isc_detach_database(detachStatus, &db);
  if (failure.isEmpty()) return true;
  QFile::remove(path);
  return Fail(error, failure);
}

}  // namespace qzm
