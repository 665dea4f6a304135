#include "PastEnergy.h"

#include "ClosedYearSums.h"
#include "DataModule.h"
#include "YearFileConversion.h"
#include "core/Conversions.h"
#include "core/SharedState.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace qzm {

namespace {

// The year files keep each inverter's energy per day beside the history rows; a file without
// that table is summed from its history through the date index.
bool AddYear(QSqlDatabase& con, const QDate& before, QHash<QString, double>* kwh, QString* error) {
  QSqlQuery q(con);
  q.setForwardOnly(true);
  const bool perDay = HasPerDayTable(con, QStringLiteral("MIDAYENERGY"));
  const bool prepared =
      perDay ? q.prepare(QStringLiteral("SELECT MIID, SUM(MIPOWERKWH) FROM MIDAYENERGY "
                                        "WHERE MIDAY < ? GROUP BY MIID"))
             : q.prepare(QStringLiteral("SELECT MIID, SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY "
                                        "WHERE MIDATE < ? GROUP BY MIID"));
  if (prepared) {
    q.addBindValue(perDay ? QVariant(before) : QVariant(QDateTime(before, QTime(0, 0))));
    if (q.exec()) {
      while (q.next()) (*kwh)[q.value(0).toString().trimmed()] += q.value(1).toDouble();
      return true;
    }
  }
  *error = q.lastError().text();
  return false;
}

}  // namespace

bool ReadPastInverterEnergy(TDM& dm, const RecordingClock& recording, const QDate& day,
                            QHash<QString, double>* kwh, QString* error) {
  QHash<QString, double> sum;
  // Opening a closed year's file changes it on disk: the energy list's sums kept for it are
  // carried over, as the start-up totals do.
  std::optional<ClosedYearSums> keptSums;
  for (int year = kFirstHistoryYear; year <= day.year(); ++year) {
    QSqlDatabase* con = &dm.DetailCon;
    QString path;
    std::optional<FileIdentity> closedFile;
    if (year != recording.CurDataYear) {
      path = dm.ExistingYearFile(year);
      if (path.isEmpty()) continue;  // a year without a file has no energy
      dm.SetupMonthCon(path);
      con = &dm.MonthCon;
      if (year < recording.CurDataYear) {
        if (!keptSums) keptSums.emplace(dm);
        closedFile = IdentityOf(path);
      }
    }
    if (!dm.Connect(*con, true)) {
      *error = dm.LastError;
      return false;
    }
    const bool ok = AddYear(*con, day, &sum, error);
    if (con == &dm.MonthCon) dm.Connect(dm.MonthCon, false);
    if (closedFile) keptSums->Reopened(year, path, *closedFile);
    if (!ok) return false;
  }
  if (keptSums) keptSums->Store(nullptr);  // only time is lost without it
  for (auto it = sum.begin(); it != sum.end(); ++it) it.value() = RoundTo(4, it.value());
  *kwh = sum;
  return true;
}

}  // namespace qzm
