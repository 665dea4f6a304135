/*
 * Keeps two named Firebird/InterBase connections, one for a year file and one for the system
 * database, and opens each on first request. Later requests get the open one back, and asking for
 * another year moves the year connection to that file. Errors go back to the caller, who is
 * expected to call Drop before trying again; index trouble only adds a note.
 */
#include "WriterConnections.h"

#include <QSqlError>

#include <atomic>

#include "DataModule.h"
#include "YearFileIndexes.h"

namespace qzm {

WriterConnections::WriterConnections(const Installation& install, YearFileMaker makeYearFile)
    : install_(install), makeYearFile_(std::move(makeYearFile)) {
  // Qt's connection names are process-wide, and adding a name again replaces the earlier
  // connection; the counter keeps two instances apart.
  static std::atomic<int> instances{0};
  prefix_ = QStringLiteral("Writer%1.").arg(instances++);
  year_ = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), prefix_ + QStringLiteral("Year"));
  sys_ = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), prefix_ + QStringLiteral("Sys"));
}

WriterConnections::~WriterConnections() {
  Drop();
  const QString year = year_.connectionName();
  const QString sys = sys_.connectionName();
  // The names are taken first because an empty handle has none, and the handles let go because
  // removeDatabase expects no one to hold the connection.
  year_ = sys_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(year);
  QSqlDatabase::removeDatabase(sys);
}

bool WriterConnections::Open(QSqlDatabase& con, const QString& name, QString* error) {
  PointAt(con, install_, name);
  if (con.open()) return true;
  if (error) *error = con.lastError().text();
  con.close();
  return false;
}

QSqlDatabase* WriterConnections::YearFile(int year, bool make, QString* error, QStringList* notes) {
  if (yearOpen_ == year && year_.isOpen()) return &year_;
  year_.close();
  // Cleared before anything can fail, so a failed attempt is not taken for an open year.
  yearOpen_ = 0;
  QString& path = yearPath_;
  QString note;
  if (!makeYearFile_(year, make, &path, error, &note)) return nullptr;
  if (!note.isEmpty()) notes->append(note);
  if (!Open(year_, path, error)) return nullptr;
  yearOpen_ = year;
  // Another attachment may be another file, so its statistics count as not yet refreshed, even on
  // the same day.
  statisticsDay_ = QDate();
  // A file of an earlier installation gets the indexes its reads rely on, here, off the
  // window's thread; the writer waits for them.
  if (!prepared_.contains(path)) {
    // Noted before the build: one that fails is not tried again in this run, and the file is used
    // without the indexes.
    prepared_.append(path);
    std::vector<IndexDefinition> missing;
    QString failure;
    if (MissingIndexes(year_, &missing, &failure) && !missing.empty() &&
        !BuildIndexes(year_, missing, &failure))
      notes->append(failure);
  }
  return &year_;
}

QSqlDatabase* WriterConnections::System(QString* error) {
  if (sys_.isOpen()) return &sys_;
  return Open(sys_, install_.SysDBFileName, error) ? &sys_ : nullptr;
}

void WriterConnections::RefreshStatistics(const QDate& day, QStringList* notes) {
  if (!year_.isOpen() || day == statisticsDay_) return;
  // Set before the attempt, so a failure waits for another day or a new attachment instead of
  // recurring with each call.
  statisticsDay_ = day;
  QString error;
  if (!RefreshIndexStatistics(year_, &error)) notes->append(error);
}

void WriterConnections::Drop() {
  for (QSqlDatabase* con : {&year_, &sys_}) {
    if (!con->isOpen()) continue;
    con->rollback();
    con->close();
  }
  yearOpen_ = 0;
}

}  // namespace qzm
