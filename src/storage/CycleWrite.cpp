#include "CycleWrite.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <mutex>

#include "DataModule.h"
#include "YearFileConversion.h"

namespace qzm {

namespace {

bool Failed(const QSqlQuery& q, QString* error) {
  if (error) *error = q.lastError().text();
  return false;
}

// The engine's SQL codes of values a file refuses: arithmetic overflow or string truncation,
// conversion errors, a constraint. Everything else (a lost connection, I/O, a full disk,
// a lock) may be gone at the next try.
bool Refused(const QSqlQuery& q) {
  static const QStringList codes = {QStringLiteral("-802"), QStringLiteral("-303"),
                                    QStringLiteral("-413"), QStringLiteral("-625"),
                                    QStringLiteral("-803"), QStringLiteral("-297")};
  return codes.contains(q.lastError().nativeErrorCode());
}

}  // namespace

bool UnrecordedRows(QSqlDatabase& con, const CycleRecord& record,
                    std::vector<const HistoryRow*>* rows, QString* error) {
  rows->clear();
  QSqlQuery q(con);
  q.setForwardOnly(true);
  if (!q.prepare(QStringLiteral("SELECT MIID FROM DETAILHISTORY WHERE MIDATE = ?")))
    return Failed(q, error);
  q.addBindValue(record.stamp);
  if (!q.exec()) return Failed(q, error);
  QSet<QString> held;
  while (q.next()) held.insert(q.value(0).toString().trimmed());
  for (const HistoryRow& row : record.rows)
    if (!held.contains(row.InverterID.trimmed())) rows->push_back(&row);
  return true;
}

bool WriteCycleRows(QSqlDatabase& con, const CycleRecord& record, int* written, QString* error,
                    bool* refused) {
  *written = 0;
  if (refused) *refused = false;
  std::vector<const HistoryRow*> rows;
  if (!UnrecordedRows(con, record, &rows, error)) return false;
  if (rows.empty()) return true;

  QSqlQuery q(con);
  if (!q.prepare(QStringLiteral("INSERT INTO DETAILHISTORY(MIID,MIMODEL,MIDATE,MISTATUS,"
                                "MIPOWERADC,MIPOWERVDC,MIPOWERAAC,MIPOWERVAC,MIPOWERFIVE,"
                                "MIPOWERKWHFIVE,MIPOWERKWHALL,MIPOWERTRACK,MIPOWERFIVESTR,"
                                "MITEMPERATURE) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
    return Failed(q, error);
  for (const HistoryRow* r : rows) {
    q.addBindValue(r->InverterID);
    q.addBindValue(r->InverterModel);
    q.addBindValue(record.stamp);
    q.addBindValue(r->InverterStatus);
    q.addBindValue(static_cast<double>(r->DcCurrent) / 10000.0);
    q.addBindValue(static_cast<double>(r->DcVoltage) / 10000.0);
    q.addBindValue(static_cast<double>(r->AcCurrent) / 10000.0);
    q.addBindValue(static_cast<double>(r->AcVoltage) / 10000.0);
    q.addBindValue(r->PowerFive);
    q.addBindValue(r->KwhFive);
    q.addBindValue(record.PlantKwhAll);
    q.addBindValue(r->PowerTrack);
    q.addBindValue(r->PowerFiveStr);
    q.addBindValue(r->Temperature);
    if (!q.exec()) {
      if (refused) *refused = Refused(q);
      return Failed(q, error);
    }
  }

  // The plant's row sums exactly the rows written; one that is already there (part of a cycle
  // recorded before a cut) takes the new ones on, so it still sums the history of its stamp.
  const TotalRow total = TotalOf(record, rows);
  QSqlQuery update(con);
  if (!update.prepare(QStringLiteral(
          "UPDATE TOTALPOWER SET MIPOWERFIVE = MIPOWERFIVE + ?, "
          "MIPOWERKWHFIVE = MIPOWERKWHFIVE + ?, MIPOWERKWHALL = ? WHERE MIDATE = ?")))
    return Failed(update, error);
  update.addBindValue(total.power);
  update.addBindValue(total.energy);
  update.addBindValue(total.all);
  update.addBindValue(record.stamp);
  if (!update.exec()) return Failed(update, error);
  if (update.numRowsAffected() == 0 &&
      !ExecBound(con,
                 QStringLiteral("INSERT INTO TOTALPOWER(MIDATE,MIPOWERFIVE,MIPOWERKWHFIVE,"
                                "MIPOWERKWHALL) VALUES(?,?,?,?)"),
                 {record.stamp, total.power, total.energy, total.all}, error))
    return false;
  *written = static_cast<int>(rows.size());
  return true;
}

bool WriteCycle(QSqlDatabase& con, const CycleRecord& record, int* written, QString* error,
                bool* refused) {
  // A conversion of the file counts each history row exactly once: by its snapshot or by the
  // per-day triggers it switches on between two records.
  std::lock_guard converting(YearFileWriteGate());
  return InTransaction(
      con, [&](QString* e) { return WriteCycleRows(con, record, written, e, refused); }, error);
}

}  // namespace qzm
