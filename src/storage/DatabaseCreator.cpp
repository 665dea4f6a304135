#include "DatabaseCreator.h"

#include <ibase.h>

#include <QFile>
#include <QFileInfo>

#include <mutex>

#include "core/DiskSync.h"
#include "storage/EmbeddedEngine.h"

namespace qzm {

namespace {

constexpr unsigned short kDialect = 3;

QString StatusText(const ISC_STATUS* status) {
  QString text;
  char buffer[512];
  const ISC_STATUS* cursor = status;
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

QByteArray Quoted(QString text) {
  text.replace(QLatin1Char('\''), QLatin1String("''"));
  return "'" + text.toUtf8() + "'";
}

// Parameter block of an attachment: user and password.
QByteArray LoginBlock(const DatabaseLogin& login) {
  QByteArray dpb(1, char(isc_dpb_version1));
  const auto add = [&dpb](char tag, const QByteArray& value) {
    dpb += tag;
    dpb += char(value.size());
    dpb += value;
  };
  add(char(isc_dpb_user_name), login.user.toUtf8().left(255));
  if (!login.password.isEmpty()) add(char(isc_dpb_password), login.password.toUtf8().left(255));
  return dpb;
}

}  // namespace

bool IsServerDatabase(const QString& name) {
  // A local name is an absolute path; "C:" of a drive letter is no server name either.
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  return !name.startsWith(QLatin1Char('/')) && colon > 1;
}

QStringList SplitSchema(const QString& script) {
  QStringList statements;
  QString current;
  for (const QString& line : script.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("--"))) continue;
    if (trimmed == QLatin1String(";")) {
      if (!current.trimmed().isEmpty()) statements << current.trimmed();
      current.clear();
      continue;
    }
    current += line + QLatin1Char('\n');
  }
  if (!current.trimmed().isEmpty()) statements << current.trimmed();
  return statements;
}

bool DatabaseExists(const QString& name, const DatabaseLogin& login) {
  if (!IsServerDatabase(name)) return QFileInfo::exists(name);
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  const QByteArray file = name.toUtf8();
  const QByteArray dpb = LoginBlock(login);
  if (isc_attach_database(status, 0, file.constData(), &db, static_cast<short>(dpb.size()),
                          dpb.constData()) == 0) {
    isc_detach_database(status, &db);
    return true;
  }
  return !StatusText(status).contains(QLatin1String("No such file or directory"));
}

namespace {

// Creates `target` and runs the statements; a half-built database is dropped again.
bool Build(const QString& target, bool onServer, const QStringList& statements, QString* error,
           const DatabaseLogin& login) {
  QByteArray create = "CREATE DATABASE " + Quoted(target) + " USER " + Quoted(login.user);
  if (onServer) create += " PASSWORD " + Quoted(login.password);
  create += " PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8";

  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  if (isc_dsql_execute_immediate(status, &db, &tr, 0, create.constData(), kDialect, nullptr))
    return Fail(error, StatusText(status));

  QString failure;
  for (const QString& statement : statements) {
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
  ISC_STATUS_ARRAY endStatus{};
  if (failure.isEmpty()) {
    isc_detach_database(endStatus, &db);
    return true;
  }
  // Dropping detaches as well; a half-built file must not pass for a finished one.
  if (isc_drop_database(endStatus, &db)) isc_detach_database(endStatus, &db);
  return Fail(error, failure);
}

}  // namespace

bool CreateDatabase(const QString& name, const QStringList& statements, QString* error,
                    const DatabaseLogin& login) {
  if (IsServerDatabase(name)) return Build(name, true, statements, error, login);

  // A local file is built under a name of its own and renamed once finished: a full disk or a
  // kill in the middle never leaves a file under the real name that is no whole database.
  // The recording's writer and the window may make the same file at once.
  static std::mutex building;
  std::lock_guard lock(building);
  if (QFileInfo::exists(name)) return Fail(error, QStringLiteral("%1 already exists").arg(name));
  PrepareEmbeddedEngine();
  // The embedded engine does not check credentials; the user only names the owner.
  const QString target = QFileInfo(name).absoluteFilePath();
  const QString part = target + QStringLiteral(".part");
  QFile::remove(part);  // what a cut left of an earlier try
  QString failure;
  if (!Build(part, false, statements, &failure, login)) {
    QFile::remove(part);
    // Named as the operator knows the file (the engine names it with links resolved).
    return Fail(error, failure.replace(QFileInfo(part).fileName(), QFileInfo(target).fileName()));
  }
  // Never over a file that is there now.
  if (!QFile::rename(part, target)) {
    QFile::remove(part);
    return Fail(error, QStringLiteral("%1 already exists").arg(name));
  }
  SyncFolder(QFileInfo(target).absolutePath(), nullptr);
  return true;
}

}  // namespace qzm
