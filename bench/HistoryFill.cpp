/*
 * Bulk-loads history into a year file with Firebird SQL on the caller's connection. FillHistory
 * switches the triggers and indexes off, inserts day by day, then derives the day and month sums
 * from the rows. Every statement goes through Run, and the first one that fails ends the fill with
 * the earlier steps left in place.
 */
#include "HistoryFill.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace qzm {

namespace {

bool Run(QSqlDatabase& con, const QString& sql) {
  QSqlQuery q(con);
  if (q.exec(sql)) return true;
  std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
  return false;
}

}  // namespace

bool FillHistory(QSqlDatabase& con, const HistoryFill& fill) {
  for (const char* sql : {"ALTER TRIGGER DETAILHISTORY_DAYENERGY INACTIVE",
                          "ALTER TRIGGER DETAILHISTORY_MIDAYENERGY INACTIVE",
                          "ALTER TRIGGER DETAILHISTORY_MIMONTHENERGY INACTIVE",
                          "ALTER INDEX IDX_DETAILHISTORY_DATE INACTIVE",
                          "ALTER INDEX IDX_DETAILHISTORY_ID_DATE INACTIVE"})
    if (!Run(con, QString::fromLatin1(sql))) return false;
  // The energy is that of the defaults: 999 inverters x 0.0137 = 13.6863.
  const QString plantRow = fill.plantRows
                               ? QStringLiteral(
                                     "INSERT INTO TOTALPOWER(MIDATE, MIPOWERFIVE, MIPOWERKWHFIVE) "
                                     "VALUES (:t, 163650, 13.6863); ")
                               : QString();
  for (int d = 0; d < fill.days; ++d) {
    const QDateTime first(fill.firstDay.addDays(d), QTime(5, 0));
    // With s = 1 and i = 7 the row is inverter 2007 at 05:05; 170 recordings end at 19:05. LPAD
    // cuts to three digits, so ids stay distinct only up to 999 inverters.
    const QString block =
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE s INTEGER = 0; DECLARE i INTEGER; "
            "DECLARE t TIMESTAMP; BEGIN "
            "WHILE (s < %1) DO BEGIN "
            "t = DATEADD(5 * s MINUTE TO TIMESTAMP '%2'); i = 1; "
            "WHILE (i <= %3) DO BEGIN "
            "INSERT INTO DETAILHISTORY(MIID, MIMODEL, MIDATE, MISTATUS, MIPOWERFIVE, "
            "MIPOWERKWHFIVE) VALUES ('2' || LPAD(:i, 3, '0'), 1, :t, 0, 163.8125, %4); "
            "i = i + 1; END %5"
            "s = s + 1; END END")
            .arg(fill.recordingsPerDay)
            .arg(first.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
            .arg(fill.inverters)
            .arg(fill.kwhExpression, plantRow);
    con.transaction();
    if (!Run(con, block)) {
      con.rollback();
      return false;
    }
    con.commit();
  }
  // The order matters: the month sums are read from MIDAYENERGY, so that is filled first, and the
  // triggers come back last, once the sums are complete. A month is keyed by its first day: 17
  // March plus (1 - 17) days is 1 March. MIROWS is summed there, so it still counts history rows.
  for (const char* sql :
       {"ALTER INDEX IDX_DETAILHISTORY_DATE ACTIVE", "ALTER INDEX IDX_DETAILHISTORY_ID_DATE ACTIVE",
        "INSERT INTO MIDAYENERGY (MIDAY, MIID, MIPOWERKWH, MIROWS) SELECT CAST(MIDATE AS DATE), "
        "MIID, SUM(MIPOWERKWHFIVE), COUNT(*) FROM DETAILHISTORY GROUP BY 1, 2",
        "INSERT INTO MIMONTHENERGY (MIMONTH, MIID, MIPOWERKWH, MIROWS) SELECT "
        "DATEADD(1 - EXTRACT(DAY FROM MIDAY) DAY TO MIDAY), MIID, SUM(MIPOWERKWH), SUM(MIROWS) "
        "FROM MIDAYENERGY GROUP BY 1, 2",
        "INSERT INTO DAYENERGY (MIDAY, MIPOWERKWH) SELECT CAST(MIDATE AS DATE), "
        "SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY GROUP BY 1",
        "ALTER TRIGGER DETAILHISTORY_DAYENERGY ACTIVE",
        "ALTER TRIGGER DETAILHISTORY_MIDAYENERGY ACTIVE",
        "ALTER TRIGGER DETAILHISTORY_MIMONTHENERGY ACTIVE"})
    if (!Run(con, QString::fromLatin1(sql))) return false;
  return true;
}

}  // namespace qzm
