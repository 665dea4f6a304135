#include "HistoryReads.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include "DataModule.h"
#include "YearFileConversion.h"
#include "YearFileIndexes.h"
#include "core/SharedState.h"

namespace qzm {

namespace {

// Column of DETAILHISTORY per measurement; never taken from outside input.
QString ColumnName(Measurement m) {
  switch (m) {
    case Measurement::DcVoltage:
      return QStringLiteral("MIPOWERVDC");
    case Measurement::DcCurrent:
      return QStringLiteral("MIPOWERADC");
    case Measurement::AcPower:
      return QStringLiteral("MIPOWERFIVE");
    case Measurement::AcVoltage:
      return QStringLiteral("MIPOWERVAC");
    case Measurement::AcCurrent:
      return QStringLiteral("MIPOWERAAC");
  }
  // Reached only by a value outside the enumerators; it falls back to AC power so the statement
  // still names a real column.
  return QStringLiteral("MIPOWERFIVE");
}

QDateTime Midnight(const QDate& d) {
  return QDateTime(d, QTime(0, 0));
}

// One inverter's rows through the (MIID, MIDATE) index only: left to itself the optimizer
// also walks the date index over the whole plant's day or month. Only an index the file's
// catalogue holds is named; a file without one is read without a plan.
QString OneInverterPlan(QSqlDatabase& con) {
  const QString index = IndexOn(con, QStringLiteral("DETAILHISTORY"),
                                {QStringLiteral("MIID"), QStringLiteral("MIDATE")});
  if (index.isEmpty()) return {};
  return QStringLiteral(" PLAN (DETAILHISTORY INDEX (%1))").arg(QuotedName(index));
}

// Disconnects a past year's connection when the read is done.
struct YearScope {
  // Stays nullptr when no connection was had, and then nothing is closed. The open year's
  // DetailCon differs from `past`, so it stays connected for its other users.
  QSqlDatabase* con = nullptr;
  QSqlDatabase* past = nullptr;
  ~YearScope() {
    if (con && con == past) con->close();
  }
};

}  // namespace

HistoryReads::HistoryReads(SharedState& state, TDM& dm) : state_(state), dm_(dm) {}

ReadOutcome HistoryReads::Failed(const QSqlDatabase& con, const QSqlQuery& q) {
  // The error text must be taken while the query and its connection still exist; callers return
  // through here before their YearScope closes the file.
  LastError = QDir::toNativeSeparators(con.databaseName()) + QStringLiteral(": ") +
              q.lastError().text().simplified();
  return ReadOutcome::Failed;
}

QSqlDatabase* HistoryReads::YearConnection(int year, QSqlDatabase& pastYears,
                                           ReadOutcome* outcome) {
  *outcome = ReadOutcome::Ok;
  // With no file set on DetailCon, even the current year takes the path below and is looked up on
  // disk.
  if (year == state_.CurDataYear && !dm_.DetailCon.databaseName().isEmpty()) {
    if (dm_.ConnectDetail(true)) return &dm_.DetailCon;
    LastError = dm_.LastError;
    *outcome = ReadOutcome::Failed;
    return nullptr;
  }
  // A year without a file has no history: the read is empty, and makes no file.
  const QString path = dm_.ExistingYearFile(year);
  // nullptr together with Ok means "no data"; callers must return the outcome rather than treat
  // nullptr as a failure.
  if (path.isEmpty()) return nullptr;
  // The address of the passed connection decides which setup runs, so callers must pass dm_.DayCon
  // or dm_.MonthCon itself, not a copy.
  if (&pastYears == &dm_.DayCon)
    dm_.SetupDayCon(path);
  else
    dm_.SetupMonthCon(path);
  if (dm_.Connect(pastYears, true)) return &pastYears;
  LastError = dm_.LastError;
  *outcome = ReadOutcome::Failed;
  return nullptr;
}

ReadOutcome HistoryReads::ReadDay(const QDate& day, const QString& id, Measurement column,
                                  std::vector<TimedValue>* rows) {
  return readDayColumn(day, id, ColumnName(column), QStringLiteral("MIPOWERFIVE"), rows);
}

ReadOutcome HistoryReads::ReadDayEnergy(const QDate& day, const QString& id,
                                        std::vector<TimedValue>* rows) {
  return readDayColumn(day, id, QStringLiteral("MIPOWERKWHFIVE"), QStringLiteral("MIPOWERKWHFIVE"),
                       rows);
}

// The columns are the code's own, never outside input.
ReadOutcome HistoryReads::readDayColumn(const QDate& day, const QString& id,
                                        const QString& detailColumn, const QString& totalColumn,
                                        std::vector<TimedValue>* rows) {
  rows->clear();
  ReadOutcome outcome;
  YearScope scope{YearConnection(day.year(), dm_.DayCon, &outcome), &dm_.DayCon};
  if (!scope.con) return outcome;

  QSqlQuery q(*scope.con);
  q.setForwardOnly(true);
  const QString mid = id.trimmed();
  const bool prepared =
      mid.isEmpty() ? q.prepare(QStringLiteral("SELECT MIDATE,AVG(%1) AS MIPOWER FROM TOTALPOWER "
                                               "WHERE MIDATE >= ? AND MIDATE < ? "
                                               "GROUP BY MIDATE ORDER BY MIDATE")
                                    .arg(totalColumn))
                    : q.prepare(QStringLiteral("SELECT MIDATE,%1 AS MIPOWER FROM DETAILHISTORY "
                                               "WHERE MIID = ? AND MIDATE >= ? AND MIDATE < ?%2 "
                                               "ORDER BY MIDATE")
                                    .arg(detailColumn, OneInverterPlan(*scope.con)));
  if (!prepared) return Failed(*scope.con, q);
  if (!mid.isEmpty()) q.addBindValue(mid);
  q.addBindValue(Midnight(day));
  q.addBindValue(Midnight(day.addDays(1)));
  if (!q.exec()) return Failed(*scope.con, q);
  while (q.next()) {
    if (state_.bClosing) break;
    rows->push_back({q.value(0).toDateTime().time(), q.value(1).toDouble()});
  }
  return ReadOutcome::Ok;
}

ReadOutcome HistoryReads::ReadMonth(int year, int month, const QString& id,
                                    std::vector<double>* days) {
  const QDate first(year, month, 1);
  days->assign(static_cast<std::size_t>(first.daysInMonth() + 1), 0.0);
  ReadOutcome outcome;
  YearScope scope{YearConnection(year, dm_.MonthCon, &outcome), &dm_.MonthCon};
  if (!scope.con) return outcome;

  QSqlQuery q(*scope.con);
  q.setForwardOnly(true);
  const QString mid = id.trimmed();
  // One inverter's days come from its energy per day where the file keeps it: a month is a
  // few dozen rows there instead of thousands of history rows spread over the whole file. Each
  // day is named, so every row is one lookup of the (MIDAY, MIID) key; a range of days would
  // walk the whole plant's rows of the month. A file whose conversion to per-day tables is
  // under way or was cut has the table but not yet the whole history in it.
  const bool dayRows = !mid.isEmpty() && HasPerDayTable(*scope.con, QStringLiteral("MIDAYENERGY"));
  bool prepared = false;
  if (dayRows) {
    QStringList each;
    for (int d = 1; d <= first.daysInMonth(); ++d) each << QStringLiteral("?");
    prepared = q.prepare(QStringLiteral("SELECT EXTRACT(DAY FROM MIDAY), MIPOWERKWH FROM "
                                        "MIDAYENERGY WHERE MIDAY IN (%1) AND MIID = ?")
                             .arg(each.join(QLatin1Char(','))));
    for (int d = 0; d < first.daysInMonth(); ++d) q.addBindValue(first.addDays(d));
  } else {
    const QString table =
        mid.isEmpty() ? QStringLiteral("TOTALPOWER") : QStringLiteral("DETAILHISTORY");
    const QString byId = mid.isEmpty()
                             ? QStringLiteral(" GROUP BY EXTRACT(DAY FROM MIDATE)")
                             : QStringLiteral(" AND MIID = ? GROUP BY EXTRACT(DAY FROM MIDATE)") +
                                   OneInverterPlan(*scope.con);
    prepared = q.prepare(QStringLiteral("SELECT EXTRACT(DAY FROM MIDATE) AS MIDAY,"
                                        "SUM(MIPOWERKWHFIVE) AS MIPOWERKWH FROM %1 "
                                        "WHERE MIDATE >= ? AND MIDATE < ?%2 ORDER BY 1")
                             .arg(table, byId));
    q.addBindValue(Midnight(first));
    q.addBindValue(Midnight(first.addMonths(1)));
  }
  if (!prepared) return Failed(*scope.con, q);
  if (!mid.isEmpty()) q.addBindValue(mid);
  if (!q.exec()) return Failed(*scope.con, q);
  while (q.next()) {
    if (state_.bClosing) break;
    const int d = q.value(0).toInt();
    if (d >= 1 && d < static_cast<int>(days->size()))
      (*days)[static_cast<std::size_t>(d)] = q.value(1).toDouble();
  }
  return ReadOutcome::Ok;
}

}  // namespace qzm
