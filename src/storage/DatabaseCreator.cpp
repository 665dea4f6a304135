/*
 * Builds a Firebird database from a list of SQL statements through the C client API, looks into
 * existing ones, and supplies the file handling that lets a local database appear whole or not at
 * all. A local creation takes the folder lock, writes to a ".part" name, runs the statements,
 * detaches, syncs and only then renames; a server creation runs the same statements directly under
 * the final name. Inspection attaches, reads the system tables in a single read-only transaction
 * and may drop the database through that same attachment. Folder locks are counted per thread, so
 * a caller already holding a folder can create a database in it. Engine failures are turned into
 * text before any cleanup runs.
 */
#include "DatabaseCreator.h"

#include "core/DiskSync.h"

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "storage/EmbeddedEngine.h"

namespace qzm {

namespace {

// In dialect 3 double quotes delimit identifiers and single quotes delimit strings; QuotedName and
// Quoted both depend on that.
constexpr unsigned short kDialect = 3;

// Atomic because databases can be created on several threads while this one pointer is shared by
// them.
std::atomic<CreationStepHook> stepHook{nullptr};

void Step(const char* step) {
  // The pointer is loaded once, so the value tested is the value called even if the hook is
  // changed in between.
  if (const CreationStepHook hook = stepHook.load()) hook(step);
}

QString StatusText(const ISC_STATUS* status) {
  QString text;
  char buffer[512];
  const ISC_STATUS* cursor = status;
  // Each call writes one message and moves the cursor to the next; zero means the status vector is
  // used up. The cursor is a copy, so the caller's vector can be read again.
  while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += QString::fromLocal8Bit(buffer);
  }
  return text;
}

// Returning false lets a caller report and leave in one statement. A null error pointer is
// accepted and the text is then dropped.
bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

QString SystemError(int code) {
  return QString::fromLocal8Bit(std::strerror(code));
}

QByteArray Quoted(QString text) {
  // An embedded quote is doubled so it cannot end the literal early: O'Neil becomes 'O''Neil'.
  text.replace(QLatin1Char('\''), QLatin1String("''"));
  return "'" + text.toUtf8() + "'";
}

// Parameter block of an attachment: user and password, and the connection's character set.
QByteArray LoginBlock(const DatabaseLogin& login, bool utf8 = false) {
  // The block is a version byte followed by entries of tag, length and bytes. The length is a
  // single byte, hence the cut to 255 below. User SYSDBA with no password gives 1 + 2 + 6 = 9
  // bytes; the UTF8 entry adds 2 + 4 more.
  QByteArray dpb(1, char(isc_dpb_version1));
  const auto add = [&dpb](char tag, const QByteArray& value) {
    dpb += tag;
    dpb += char(value.size());
    dpb += value;
  };
  add(char(isc_dpb_user_name), login.user.toUtf8().left(255));
  if (!login.password.isEmpty()) add(char(isc_dpb_password), login.password.toUtf8().left(255));
  if (utf8) add(char(isc_dpb_lc_ctype), QByteArrayLiteral("UTF8"));
  return dpb;
}

// Removes a file; true when it is gone (or was never there).
bool RemoveFile(const QString& path, QString* error) {
  // A missing file counts as success, so cleanup can call this without checking first.
  if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) return true;
  return Fail(error, QStringLiteral("cannot remove %1: %2")
                         .arg(QDir::toNativeSeparators(path), SystemError(errno)));
}

// Runs `statements` on `db`, each in a transaction of its own; the failure's words, or empty.
QString RunStatements(isc_db_handle& db, const QStringList& statements) {
  ISC_STATUS_ARRAY status{};
  int done = 0;
  // Committing after each statement makes a new table usable by the statements that follow. It
  // also means a failure leaves the earlier ones in place, so undoing them is up to the caller,
  // which drops the whole database.
  for (const QString& statement : statements) {
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, &db, 0, nullptr)) return StatusText(status);
    const QByteArray sql = statement.toUtf8();
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), kDialect, nullptr)) {
      const QString failure = StatusText(status) + QStringLiteral(" in: ") + statement.left(60);
      ISC_STATUS_ARRAY ignored{};
      isc_rollback_transaction(ignored, &tr);
      return failure;
    }
    if (isc_commit_transaction(status, &tr)) return StatusText(status);
    Step(QStringLiteral("statement %1").arg(++done).toLatin1().constData());
  }
  return {};
}

// The first column (a string) of every row of `sql`, read in transaction `tr`.
bool ReadStrings(isc_db_handle& db, isc_tr_handle& tr, const QString& sql, QStringList* out,
                 QString* error) {
  ISC_STATUS_ARRAY status{};
  isc_stmt_handle stmt = 0;
  if (isc_dsql_allocate_statement(status, &db, &stmt)) return Fail(error, StatusText(status));
  // XSQLDA is a variable-length structure; this reserves room for exactly one column, and the sqld
  // test below rejects a query that returns any other number.
  std::vector<char> area(XSQLDA_LENGTH(1));
  auto* out_da = reinterpret_cast<XSQLDA*>(area.data());
  out_da->version = SQLDA_VERSION1;
  out_da->sqln = 1;
  const QByteArray text = sql.toUtf8();
  bool ok = isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(), kDialect, out_da) == 0 &&
            out_da->sqld == 1;
  QByteArray value;
  short nullFlag = 0;
  if (ok) {
    XSQLVAR& column = out_da->sqlvar[0];
    // A varying string arrives as a two-byte length followed by its text, so the buffer needs two
    // bytes beyond the column's declared length.
    value.resize(column.sqllen + 2);
    // Asks the engine to deliver the column as varying text whatever its declared type; the added
    // 1 marks it nullable, which makes the engine fill nullFlag.
    column.sqltype = SQL_VARYING + 1;
    column.sqldata = value.data();
    column.sqlind = &nullFlag;
    ok = isc_dsql_execute(status, &tr, &stmt, kDialect, nullptr) == 0;
  }
  while (ok) {
    const ISC_STATUS fetched = isc_dsql_fetch(status, &stmt, kDialect, out_da);
    // Fetch returns 100 when the rows are exhausted; any other non-zero value is an error.
    if (fetched == 100) break;
    if (fetched != 0) {
      ok = false;
      break;
    }
    if (nullFlag) continue;
    // The low byte comes first: bytes 5 and 0 mean 5 characters' worth of bytes, 44 and 1 mean 44
    // + 256 = 300.
    const auto length = static_cast<unsigned short>(static_cast<unsigned char>(value[0]) |
                                                    (static_cast<unsigned char>(value[1]) << 8));
    *out << QString::fromUtf8(value.constData() + 2, length).trimmed();
  }
  // Unlike Fail, this writes through the pointer unchecked, so callers must pass a real string.
  if (!ok) *error = StatusText(status);
  ISC_STATUS_ARRAY ignored{};
  isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
  return ok;
}

// Quoting keeps the exact case and any odd characters of a stored table name; an inner quote is
// doubled, so a"b becomes "a""b".
QString QuotedName(QString name) {
  return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
         QLatin1Char('"');
}

// The folders held by this thread (FolderLock), with how often.
thread_local QHash<QString, int> heldFolders;

}  // namespace

bool RenameNoReplace(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
      0)
    return true;
  // Only these two codes mean the flag or the call is unsupported. Any other, EEXIST included, is
  // a real answer and goes back to the caller in errno.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a second name made only when free, then the first gone.
  if (::link(source.constData(), target.constData()) != 0) return false;
  ::unlink(source.constData());
  return true;
}

void SetCreationStepHook(CreationStepHook hook) {
  stepHook.store(hook);
}

QString UnfinishedName(const QString& name) {
  return name + QStringLiteral(".part");
}

FolderLock::FolderLock(const QString& folder) {
  folder_ = QFileInfo(folder).absoluteFilePath();
  // Resolving links gives one key per folder, however its path is spelled. The result is empty for
  // a folder that does not exist; the absolute path then stays and the open below reports the
  // error.
  if (const QString canonical = QFileInfo(folder).canonicalFilePath(); !canonical.isEmpty())
    folder_ = canonical;
  // Two separate opens of one folder conflict under flock even inside one process, so a second
  // lock by the same thread would wait for itself forever. It is counted instead, and fd_ stays
  // -1.
  if (heldFolders.value(folder_) > 0) {
    ++heldFolders[folder_];
    held_ = true;
    return;
  }
  // Close-on-exec matters because a started program would otherwise inherit the descriptor and
  // could keep the folder locked.
  fd_ = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = QStringLiteral("cannot open the folder %1: %2")
                 .arg(QDir::toNativeSeparators(folder_), SystemError(errno));
    return;
  }
  int locked;
  // A signal can interrupt the wait; that is not a failure, so the lock is requested again.
  do {
    locked = ::flock(fd_, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    error_ = QStringLiteral("cannot lock the folder %1: %2")
                 .arg(QDir::toNativeSeparators(folder_), SystemError(errno));
    ::close(fd_);
    fd_ = -1;
    return;
  }
  heldFolders[folder_] = 1;
  held_ = true;
}

FolderLock::~FolderLock() {
  if (!held_) return;
  // Only the lock that opened the folder has a descriptor to release, so nested locks must end
  // before it, and on the thread that took them, since the count is per thread.
  if (--heldFolders[folder_] > 0) return;
  heldFolders.remove(folder_);
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

bool IsServerDatabase(const QString& name) {
  // A local name is an absolute path; "C:" of a drive letter is no server name either.
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  // "db1:/data/x.fdb" has its colon at 3 and is a server name; "/data/a:b.fdb" starts with a slash
  // and is local; without a colon the index is -1, also local.
  return !name.startsWith(QLatin1Char('/')) && colon > 1;
}

QStringList SplitSchema(const QString& script) {
  QStringList statements;
  QString current;
  for (const QString& line : script.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("--"))) continue;
    // Only a semicolon alone on its line separates statements, so those inside a trigger body stay
    // part of it.
    if (trimmed == QLatin1String(";")) {
      if (!current.trimmed().isEmpty()) statements << current.trimmed();
      current.clear();
      continue;
    }
    current += line + QLatin1Char('\n');
  }
  // The last statement may lack its closing semicolon line.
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
  // A refused login, for example, gives a different message and so returns true.
  return !StatusText(status).contains(QLatin1String("No such file or directory"));
}

bool InspectDatabase(const QString& name, const DatabaseLogin& login, DatabaseContents* contents,
                     QString* error, const std::function<bool(const DatabaseContents&)>& dropIf,
                     bool* dropped) {
  if (dropped) *dropped = false;
  DatabaseContents found;
  if (!IsServerDatabase(name)) PrepareEmbeddedEngine();
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  const QByteArray file =
      (IsServerDatabase(name) ? name : QFileInfo(name).absoluteFilePath()).toUtf8();
  const QByteArray dpb = LoginBlock(login, true);
  if (isc_attach_database(status, 0, file.constData(), &db, static_cast<short>(dpb.size()),
                          dpb.constData()))
    return Fail(error, StatusText(status));

  QString failure;
  isc_tr_handle tr = 0;
  // A read-only look that waits for no one.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                             isc_tpb_rec_version, isc_tpb_nowait};
  bool ok =
      isc_start_transaction(status, &tr, 1, &db, static_cast<unsigned short>(sizeof tpb), tpb) == 0;
  if (!ok) failure = StatusText(status);
  ok = ok &&
       ReadStrings(db, tr,
                   QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                  "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"),
                   &found.tables, &failure) &&
       ReadStrings(db, tr,
                   QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE "
                                  "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                   &found.triggers, &failure);
  for (const QString& table : std::as_const(found.tables)) {
    // One row in one table settles the question, so the remaining tables are not queried.
    if (!ok || found.rows) break;
    QStringList any;
    ok = ReadStrings(db, tr,
                     QStringLiteral("SELECT 'x' FROM RDB$DATABASE WHERE EXISTS "
                                    "(SELECT 1 FROM %1)")
                         .arg(QuotedName(table)),
                     &any, &failure);
    found.rows = !any.isEmpty();
  }
  ISC_STATUS_ARRAY endStatus{};
  // The transaction has to end before the drop or detach below, as the engine refuses to detach
  // while one is active.
  if (tr) isc_commit_transaction(endStatus, &tr);
  if (contents) *contents = found;
  // The callback is asked only after a complete read, so a partial list never decides a drop.
  if (ok && dropIf && dropIf(found)) {
    // A successful drop also ends the attachment, which is why this path returns without
    // detaching; a failed one falls through to the detach.
    if (isc_drop_database(endStatus, &db) == 0) {
      if (dropped) *dropped = true;
      return true;
    }
    failure = StatusText(endStatus);
    ok = false;
  }
  isc_detach_database(endStatus, &db);
  return ok || Fail(error, failure);
}

bool CreateDatabase(const QString& name, const QStringList& statements, QString* error,
                    const DatabaseLogin& login) {
  const bool onServer = IsServerDatabase(name);
  if (!onServer && QFileInfo::exists(name))
    return Fail(error, QStringLiteral("%1 already exists").arg(name));
  if (!onServer) PrepareEmbeddedEngine();

  // A local file is made under another name and takes its own once complete; the makers of
  // databases in its folder take turns, so the unfinished file of another is never touched.
  const QString target = onServer ? name : QFileInfo(name).absoluteFilePath();
  const QString made = onServer ? target : UnfinishedName(target);
  // Declared at function level so the lock lasts through the rename and the folder sync, not just
  // the block below.
  std::optional<FolderLock> lock;
  if (!onServer) {
    lock.emplace(QFileInfo(target).absolutePath());
    if (!lock->held()) return Fail(error, lock->error());
    // Checked again because another maker may have finished this file while this one waited for
    // the lock.
    if (QFileInfo::exists(target))
      return Fail(error, QStringLiteral("%1 already exists").arg(name));
    // Whatever is left under that name is a cut-off making of this very file.
    if (!RemoveFile(made, error)) return false;
  }

  // The embedded engine does not check credentials; the user only names the owner.
  QByteArray create = "CREATE DATABASE " + Quoted(made) + " USER " + Quoted(login.user);
  if (onServer) create += " PASSWORD " + Quoted(login.password);
  create += " PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8";

  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  // Both handles start at zero; CREATE DATABASE itself fills db with an attachment to the new
  // database, which the statements then use.
  if (isc_dsql_execute_immediate(status, &db, &tr, 0, create.constData(), kDialect, nullptr)) {
    const QString failure = StatusText(status);
    // A local engine that ran out of room (or was refused) leaves what it had written.
    if (!onServer) RemoveFile(made, nullptr);
    return Fail(error, failure);
  }
  Step("created");

  const QString failure = RunStatements(db, statements);
  ISC_STATUS_ARRAY endStatus{};
  if (!failure.isEmpty()) {
    // Dropping detaches as well; a half-built file must not pass for a finished one.
    if (isc_drop_database(endStatus, &db)) isc_detach_database(endStatus, &db);
    if (!onServer) RemoveFile(made, nullptr);
    return Fail(error, failure);
  }
  // The engine must let go of the file before it is synced and renamed, so that nothing is written
  // to it afterwards.
  if (isc_detach_database(endStatus, &db)) {
    const QString why = StatusText(endStatus);
    if (!onServer) RemoveFile(made, nullptr);
    return Fail(error, why);
  }
  if (onServer) return true;
  Step("detached");

  // Contents go to the disk before the rename; in the other order a power cut could leave the
  // final name on an incomplete file.
  if (QString reason; !SyncPath(made, &reason)) {
    Fail(error, QStringLiteral("cannot write %1 to the disk: %2")
                    .arg(QDir::toNativeSeparators(made), reason));
    RemoveFile(made, nullptr);
    return false;
  }
  Step("synced");
  // The folder lock binds only those who take it, so another program could still have created the
  // target; the rename refuses to replace it.
  if (!RenameNoReplace(made, target)) {
    // Saved at once, since the removal below can overwrite errno.
    const int code = errno;
    RemoveFile(made, nullptr);
    if (code == EEXIST) return Fail(error, QStringLiteral("%1 already exists").arg(name));
    return Fail(error, QStringLiteral("cannot rename %1 to %2: %3")
                           .arg(QDir::toNativeSeparators(made), QDir::toNativeSeparators(target),
                                SystemError(code)));
  }
  Step("renamed");
  // The new name on the disk too, so that the complete file is there after a power cut. The
  // file is complete either way: should this fail, a cut loses the name and the file is made
  // again.
  SyncPath(QFileInfo(target).absolutePath(), nullptr);
  Step("folder synced");
  return true;
}

}  // namespace qzm
