#include "ServerMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <functional>

#include "core/ConfigFile.h"
#include "storage/EmbeddedEngine.h"
#include "storage/InstallationPaths.h"
#include "storage/YearFileSchema.h"

// Kept outside the namespace, where Q_INIT_RESOURCE cannot be used. It has to run before a
// :/schema/ file is opened.
static void InitSystemSchema() {
  Q_INIT_RESOURCE(schema);
}

namespace qzm {

namespace {

// Bounds the size of one transaction: 45,000 rows are committed after 20,000 and 40,000, and the
// last 5,000 by the commit that follows the loop.
constexpr int kRowsPerCommit = 20000;

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// One check of the copy: the same value read from the source and from the target.
struct Check {
  QString what;
  QString sql;
  bool energy;  // compared as a sum of NUMERIC(18,4), else as a count
};

// Either kind of database gets a row count per table and two energy sums, because equal counts
// alone would not reveal a changed value.
std::vector<Check> ChecksOf(const QStringList& tables, bool yearFile) {
  std::vector<Check> checks;
  for (const QString& table : tables)
    checks.push_back({table + QStringLiteral(" rows"),
                      QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), false});
  if (yearFile) {
    checks.push_back({QStringLiteral("DETAILHISTORY energy"),
                      QStringLiteral("SELECT SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY"), true});
    checks.push_back({QStringLiteral("TOTALPOWER energy"),
                      QStringLiteral("SELECT SUM(MIPOWERKWHFIVE) FROM TOTALPOWER"), true});
  } else {
    for (const char* column : {"MIPOWERKWHDAY", "MIPOWERKWHALL"})
      checks.push_back({QStringLiteral("DETAILLIST ") + QLatin1String(column),
                        QStringLiteral("SELECT SUM(%1) FROM DETAILLIST").arg(QLatin1String(column)),
                        true});
  }
  return checks;
}

// A connection of this tool's own under `name`, closed and dropped at the end of the scope.
class Connection {
 public:
  Connection(const QString& connection, const QString& database, const DatabaseLogin& login)
      : name_(connection) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name_);
    db.setDatabaseName(database);
    db.setUserName(login.user);
    db.setPassword(login.password);
    // Connect options take effect at open(), so they are set first. With UTF-8 on both
    // connections, text keeps its characters on the way across.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open()) error_ = db.lastError().text();
  }
  // removeDatabase needs every handle and query on the connection to be gone, so those must end
  // before this object does. The names are fixed, so the next database can use them again only
  // after this has run.
  ~Connection() {
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
  }
  // The false argument keeps the lookup from trying to open a connection that is closed or failed
  // to open.
  QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
  const QString& error() const { return error_; }

 private:
  QString name_;
  QString error_;
};

// Counts and sums share one double; a count stays exact up to 2^53, so comparing counts with == is
// sound.
bool ReadValue(const QSqlDatabase& db, const QString& sql, double* value, QString* error) {
  QSqlQuery q(db);
  if (!q.exec(sql) || !q.next()) return Fail(error, q.lastError().text() + " in: " + sql);
  *value = q.value(0).toDouble();  // an empty table sums to NULL: 0
  return true;
}

// A table the database does not have gives an empty record and therefore an empty list.
QStringList ColumnsOf(const QSqlDatabase& db, const QString& table) {
  QStringList names;
  const QSqlRecord record = db.record(table);
  for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
  return names;
}

// Copies the rows of `table` in batches of kRowsPerCommit; the columns are those both sides
// have (a database of an earlier installation may miss some).
bool CopyTable(const QSqlDatabase& from, QSqlDatabase to, const QString& table, QString* error) {
  // With A, B, C in the source and B, C, D in the target, B and C are copied: A is left behind,
  // and D is not named in the INSERT, so it gets its default.
  const QStringList target = ColumnsOf(to, table);
  QStringList columns;
  for (const QString& c : ColumnsOf(from, table))
    if (target.contains(c, Qt::CaseInsensitive)) columns << c;
  if (columns.isEmpty()) return true;
  QSqlQuery read(from);
  // Has to be set before exec(). The rows are then streamed instead of cached, so a long history
  // need not fit in memory.
  read.setForwardOnly(true);
  // Decimals as text: copied digit for digit, never through a double.
  read.setNumericalPrecisionPolicy(QSql::HighPrecision);
  if (!read.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), table)))
    return Fail(error, read.lastError().text());
  QStringList marks;
  for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  QSqlQuery write(to);
  if (!to.transaction() ||
      !write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
    return Fail(error, write.lastError().text());
  // The new database's own rows (the schema's settings row) give way to the copied ones.
  QSqlQuery clear(to);
  // Runs inside the transaction opened above, so the removal is committed together with the first
  // batch, and a failed insert in that batch undoes both.
  if (!clear.exec(QStringLiteral("DELETE FROM %1").arg(table)))
    return Fail(error, clear.lastError().text());
  int pending = 0;
  while (read.next()) {
    for (int i = 0; i < columns.size(); ++i) write.bindValue(i, read.value(i));
    if (!write.exec()) {
      const QString why = write.lastError().text();
      // Undoes the current batch only; batches committed earlier remain in the target.
      to.rollback();
      return Fail(error, table + QStringLiteral(": ") + why);
    }
    if (++pending == kRowsPerCommit) {
      // The commit ends the transaction, so a new one is started at once; without it the following
      // inserts would no longer be grouped.
      if (!to.commit() || !to.transaction()) return Fail(error, to.lastError().text());
      pending = 0;
    }
  }
  if (!to.commit()) return Fail(error, to.lastError().text());
  return true;
}

// Copies one database into a new one made by `create`, then compares the checks.
bool MoveDatabase(const QString& source, const QString& target, const ServerTarget& where,
                  const QStringList& tables, bool yearFile,
                  const std::function<bool(QString*)>& create, QStringList* report,
                  QString* error) {
  // Checked before create() runs, so an existing database is neither opened for writing nor
  // cleared by CopyTable.
  if (DatabaseExists(target, where.login))
    return Fail(error, target + QStringLiteral(" already exists; nothing is replaced"));
  if (!create(error)) return Fail(error, target + QStringLiteral(": ") + *error);
  Connection from(QStringLiteral("move-source"), source, {});
  if (!from.error().isEmpty()) return Fail(error, source + QStringLiteral(": ") + from.error());
  // Opened only now, because the target does not exist until create() has succeeded.
  Connection to(QStringLiteral("move-target"), target, where.login);
  if (!to.error().isEmpty()) return Fail(error, target + QStringLiteral(": ") + to.error());
  for (const QString& table : tables) {
    // Older year files may have no per-day tables; the server's file makes its own from the
    // history through its triggers, so only the two history tables are copied.
    if (!from.db().tables().contains(table, Qt::CaseInsensitive)) continue;
    if (!CopyTable(from.db(), to.db(), table, error)) return false;
  }
  QStringList compared;
  for (const Check& check : ChecksOf(tables, yearFile)) {
    double here = 0, there = 0;
    if (!ReadValue(from.db(), check.sql, &here, error) ||
        !ReadValue(to.db(), check.sql, &there, error))
      return false;
    // Energies have four decimals, so sums that really differ are at least 0.0001 apart; the
    // smaller 1e-6 only absorbs rounding in the double. 12.5000 against 12.5001 therefore fails.
    const bool same = check.energy ? std::abs(here - there) < 1e-6 : here == there;
    if (!same)
      return Fail(error, QStringLiteral("%1: %2 differs after the copy (%3 here, %4 there)")
                             .arg(target, check.what)
                             .arg(here, 0, 'f', 4)
                             .arg(there, 0, 'f', 4));
    compared << QStringLiteral("%1 %2").arg(check.what).arg(here, 0, 'f', check.energy ? 4 : 0);
  }
  if (report)
    report->append(source + QStringLiteral(" -> ") + target + QStringLiteral(": ") +
                   compared.join(QStringLiteral(", ")));
  return true;
}

// The databases a move copied and checked, one server name a line, so that a move cut off (the
// network, the server, the tool ended) goes on where it stopped: a database on the server that
// is not listed was not finished by this installation and is never taken, or replaced.
const char* const kMovedList = "SysData/server-move.done";

QStringList ReadMoved(const QDir& home) {
  QFile file(home.filePath(QLatin1String(kMovedList)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool WriteMoved(const QDir& home, const QStringList& moved, QString* error) {
  QSaveFile file(home.filePath(QLatin1String(kMovedList)));
  if (file.open(QIODevice::WriteOnly) &&
      file.write((moved.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) >= 0 &&
      file.commit())
    return true;
  return Fail(error, file.fileName() + QStringLiteral(": ") + file.errorString());
}

// The way to remove a database the server holds: its file, as the server's user, or the
// statement that drops it.
QString HowToRemove(const QString& target, const ServerTarget& where) {
  const QString path = target.mid(where.server.size() + 1);
  return QStringLiteral(
             "remove it on the server (rm %1 as root or the server's user, or in "
             "isql-fb: CONNECT '%2' USER %3 PASSWORD '...'; DROP DATABASE;)")
      .arg(path, target, where.login.user);
}

// Builds the server:path form Firebird expects: server "host/3050", path "/data" and file
// "2023.fdb" give "host/3050:/data/2023.fdb". A path that already ends in a slash gets no second
// one.
QString ServerName(const ServerTarget& where, const QString& file) {
  QString folder = where.path;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return where.server + QLatin1Char(':') + folder + file;
}

}  // namespace

bool CreateSystemDatabase(const QString& name, const DatabaseLogin& login,
                          const QStringList& readers, QString* error) {
  InitSystemSchema();
  QFile file(QStringLiteral(":/schema/system.sql"));
  if (!file.open(QIODevice::ReadOnly))
    return Fail(error, QStringLiteral("the system schema is missing from the build"));
  const QStringList tables = {QStringLiteral("SYSTEMINFO"), QStringLiteral("DETAILLIST")};
  // The grants come after the schema's statements, since the tables they name must exist first.
  return CreateDatabase(
      name, SplitSchema(QString::fromUtf8(file.readAll())) + ReadGrants(tables, readers), error,
      login);
}

bool MoveToServer(const QString& homeDir, const ServerTarget& where, QStringList* report,
                  QString* error) {
  if (where.server.isEmpty() || where.path.isEmpty())
    return Fail(error, QStringLiteral("a server and a folder on it are needed"));
  PrepareEmbeddedEngine();
  const QDir home(homeDir);
  const QString system = home.filePath(kSysDbFile);
  if (!QFileInfo::exists(system)) return Fail(error, system + QStringLiteral(" does not exist"));

  ConfigFile cfg(home.filePath(kCfgFile));
  const QString systemTarget = ServerName(where, QStringLiteral("QZMSYSTEM.FDB"));
  if (cfg.Value(QStringLiteral("Database/Server")).value_or(QString()) == where.server &&
      cfg.Value(QStringLiteral("Database/Path")).value_or(QString()) == where.path)
    return Fail(error, systemTarget + QStringLiteral(" already exists; nothing is replaced: the "
                                                     "installation was moved there before"));

  QStringList moved = ReadMoved(home);
  // One database: taken when an earlier run finished it, else copied and checked and listed.
  const auto step = [&](const QString& source, const QString& target, const QStringList& tables,
                        bool yearFile, const std::function<bool(QString*)>& create) {
    if (moved.contains(target)) {
      if (report)
        report->append(source + QStringLiteral(" -> ") + target +
                       QStringLiteral(": copied and checked by an earlier run"));
      return true;
    }
    const QString kept = moved.isEmpty()
                             ? QString()
                             : QStringLiteral(
                                   "; the databases already copied and checked (%1) are "
                                   "kept")
                                   .arg(moved.join(QStringLiteral(", ")));
    if (DatabaseExists(target, where.login))
      return Fail(error, QStringLiteral("%1 already exists; nothing is replaced. No move of this "
                                        "installation finished it: it is the unfinished copy of "
                                        "a move that was cut off (or another installation's "
                                        "file). To move on, %2 and run the move again%3.")
                             .arg(target, HowToRemove(target, where), kept));
    if (!MoveDatabase(source, target, where, tables, yearFile, create, report, error)) {
      if (error)
        *error += QStringLiteral(
                      ". %1 may be left on the server as an unfinished copy: if it "
                      "is there, %2 before the move is run again%3.")
                      .arg(target, HowToRemove(target, where), kept);
      return false;
    }
    moved << target;
    return WriteMoved(home, moved, error);
  };

  const QStringList systemTables = {QStringLiteral("SYSTEMINFO"), QStringLiteral("DETAILLIST")};
  if (!step(system, systemTarget, systemTables, false, [&](QString* e) {
        return CreateSystemDatabase(systemTarget, where.login, where.readers, e);
      }))
    return false;

  static const QRegularExpression yearName(QStringLiteral("^\\d{4}\\.fdb$"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QDir data(home.filePath(kDataDir));
  for (const QString& file : data.entryList(QDir::Files, QDir::Name)) {
    if (!yearName.match(file).hasMatch()) continue;
    const QString target = ServerName(where, file.toLower());
    if (!step(data.filePath(file), target,
              {QStringLiteral("DETAILHISTORY"), QStringLiteral("TOTALPOWER")}, true,
              [&](QString* e) { return CreateYearFile(target, where.login, where.readers, e); }))
      return false;
  }

  // Everything is there and checked: the installation now reads and writes the server.
  cfg.Set(QStringLiteral("Database/Server"), where.server);
  cfg.Set(QStringLiteral("Database/Path"), where.path);
  cfg.Set(QStringLiteral("Database/User"), where.login.user);
  cfg.Set(QStringLiteral("Database/Password"), where.login.password);
  if (!where.readers.isEmpty())
    cfg.Set(QStringLiteral("Database/Readers"), where.readers.join(QLatin1Char(',')));
  QString why;
  if (!cfg.Save(&why)) return Fail(error, cfg.Path() + QStringLiteral(": ") + why);
  QFile::remove(home.filePath(QLatin1String(kMovedList)));  // the move is over
  return true;
}

}  // namespace qzm
