#include "EnergyListReader.h"

#include <QDir>

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "ClosedYearSums.h"
#include "DataModule.h"
#include "YearFileConversion.h"
#include "core/SharedState.h"

namespace qzm {

namespace {

const QString kDayTable = QStringLiteral("MIDAYENERGY");
const QString kMonthTable = QStringLiteral("MIMONTHENERGY");

// Runs a statement and hands every row to `row`; values are bound in order.
template <typename Row>
bool ForEachRow(QSqlDatabase& con, const QString& sql, const QVariantList& values, Row row,
                QString* error) {
  QSqlQuery q(con);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    *error = q.lastError().text();
    return false;
  }
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) {
    *error = q.lastError().text();
    return false;
  }
  while (q.next()) row(q);
  return true;
}

// Every MIID goes into the list (NULL has no row); a sum is kept under its key.
void Take(EnergySums* sums, const QSqlQuery& q, int key, int sumColumn) {
  if (q.isNull(0)) return;
  const QString id = q.value(0).toString().trimmed();
  sums->ids.insert(id);
  if (!q.isNull(sumColumn)) sums->kwh[id][key] = q.value(sumColumn).toDouble();
}

}  // namespace

EnergyListReader::EnergyListReader(const RecordingClock& recording, TDM& dm)
    : recording_(recording), dm_(dm) {}

QSqlDatabase* EnergyListReader::YearDatabase(int year, bool* missing, QString* error) {
  *missing = false;
  if (year == recording_.CurDataYear && !dm_.DetailCon.databaseName().isEmpty()) {
    if (dm_.ConnectDetail(true)) return &dm_.DetailCon;
    *error = dm_.LastError;
    return nullptr;
  }
  // A year without a file has no energy: it adds nothing, and looking at it makes no file.
  const QString path = dm_.ExistingYearFile(year);
  if (path.isEmpty()) {
    *missing = true;
    return nullptr;
  }
  dm_.SetupMonthCon(path);
  if (dm_.Connect(dm_.MonthCon, true)) return &dm_.MonthCon;
  *error = dm_.LastError;
  return nullptr;
}

// The file a failure is about goes in front of the engine's reason.
void EnergyListReader::named(int year, QString* error) const {
  *error =
      QDir::toNativeSeparators(dm_.YearFilePath(year)) + QStringLiteral(": ") + error->simplified();
}

EnergySource::Result EnergyListReader::ReadEnergy(int year, int month, int lastYear,
                                                  EnergySums* sums, QString* error) {
  *sums = {};
  bool missing = false;
  bool ok = true;
  if (year != 0) {
    QSqlDatabase* con = YearDatabase(year, &missing, error);
    ok = missing || (con && (month != 0 ? ReadDays(*con, year, month, sums, error)
                                        : ReadMonths(*con, year, sums, error)));
    if (!ok) named(year, error);
  } else {
    ok = ReadAllYears(lastYear, sums, error);
  }
  dm_.Connect(dm_.MonthCon, false);
  return ok ? Ok : Failed;
}

bool EnergyListReader::ReadAllYears(int lastYear, EnergySums* sums, QString* error) {
  ClosedYearSums kept(dm_);
  bool ok = true;
  for (int y = kFirstListYear; ok && y <= lastYear; ++y) {
    // A closed year: before the list's last year, and not the file the recorder writes to.
    const bool closed = y < lastYear && y != recording_.CurDataYear;
    const QString path = dm_.ExistingYearFile(y);
    std::optional<YearSums> yearSums;
    if (closed && !path.isEmpty()) yearSums = kept.Find(y, path);
    if (!yearSums) {
      bool missing = false;
      QSqlDatabase* con = YearDatabase(y, &missing, error);
      if (missing) continue;
      YearSums read;
      ok = con && ReadYears(*con, &read, error);
      const bool ownConnection = con == &dm_.MonthCon;
      if (ownConnection) dm_.Connect(dm_.MonthCon, false);
      if (!ok) {
        named(y, error);
        break;
      }
      if (closed && ownConnection) kept.Note(y, path, read);
      yearSums = std::move(read);
    }
    // Files are taken in year order: a later file's positive sum for a year replaces an
    // earlier one, and the years outside the list only contribute their inverters.
    for (const YearSum& s : *yearSums) {
      sums->ids.insert(s.id);
      if (s.year >= kFirstListYear && s.year <= lastYear && s.kwh > 0)
        sums->kwh[s.id][s.year] = s.kwh;
    }
  }
  // Keeping them only saves time later; the list is right without it.
  QString ignored;
  kept.Store(&ignored);
  return ok;
}

bool EnergyListReader::ReadDays(QSqlDatabase& con, int year, int month, EnergySums* sums,
                                QString* error) {
  const QDate from(year, month, 1);
  const QDate to = from.addMonths(1);
  const auto take = [&](const QSqlQuery& q) { Take(sums, q, q.value(1).toInt(), 2); };
  if (HasPerDayTable(con, kDayTable))
    return ForEachRow(con,
                      QStringLiteral("SELECT MIID, EXTRACT(DAY FROM MIDAY), SUM(MIPOWERKWH) "
                                     "FROM MIDAYENERGY WHERE MIDAY >= ? AND MIDAY < ? "
                                     "GROUP BY 1, 2"),
                      {from, to}, take, error);
  return ForEachRow(con,
                    QStringLiteral("SELECT MIID, EXTRACT(DAY FROM MIDATE), SUM(MIPOWERKWHFIVE) "
                                   "FROM DETAILHISTORY WHERE MIDATE >= ? AND MIDATE < ? "
                                   "GROUP BY 1, 2"),
                    {QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0))}, take, error);
}

bool EnergyListReader::ReadMonths(QSqlDatabase& con, int year, EnergySums* sums, QString* error) {
  // Every inverter of the file is listed, also one without rows in the chosen year.
  const auto take = [&](const QSqlQuery& q) {
    if (!q.isNull(1) && q.value(1).toInt() == year)
      Take(sums, q, q.value(2).toInt(), 3);
    else if (!q.isNull(0))
      sums->ids.insert(q.value(0).toString().trimmed());
  };
  const QString sql =
      HasPerDayTable(con, kMonthTable)
          ? QStringLiteral(
                "SELECT MIID, EXTRACT(YEAR FROM MIMONTH), EXTRACT(MONTH FROM MIMONTH), "
                "SUM(MIPOWERKWH) FROM MIMONTHENERGY GROUP BY 1, 2, 3")
      : HasPerDayTable(con, kDayTable)
          ? QStringLiteral(
                "SELECT MIID, EXTRACT(YEAR FROM MIDAY), EXTRACT(MONTH FROM MIDAY), "
                "SUM(MIPOWERKWH) FROM MIDAYENERGY GROUP BY 1, 2, 3")
          : QStringLiteral(
                "SELECT MIID, EXTRACT(YEAR FROM MIDATE), EXTRACT(MONTH FROM MIDATE), "
                "SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY GROUP BY 1, 2, 3");
  return ForEachRow(con, sql, {}, take, error);
}

bool EnergyListReader::ReadYears(QSqlDatabase& con, YearSums* sums, QString* error) {
  const auto take = [&](const QSqlQuery& q) {
    if (q.isNull(0)) return;
    sums->push_back({q.value(0).toString().trimmed(), q.isNull(1) ? 0 : q.value(1).toInt(),
                     q.isNull(2) ? 0.0 : q.value(2).toDouble()});
  };
  const QString sql = HasPerDayTable(con, kMonthTable)
                          ? QStringLiteral(
                                "SELECT MIID, EXTRACT(YEAR FROM MIMONTH), "
                                "SUM(MIPOWERKWH) FROM MIMONTHENERGY GROUP BY 1, 2")
                      : HasPerDayTable(con, kDayTable)
                          ? QStringLiteral(
                                "SELECT MIID, EXTRACT(YEAR FROM MIDAY), "
                                "SUM(MIPOWERKWH) FROM MIDAYENERGY GROUP BY 1, 2")
                          : QStringLiteral(
                                "SELECT MIID, EXTRACT(YEAR FROM MIDATE), "
                                "SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY GROUP BY 1, 2");
  return ForEachRow(con, sql, {}, take, error);
}

}  // namespace qzm
