/*
 * Notices a new cycle by comparing the newest TOTALPOWER stamp with the one kept from the last
 * successful poll. Before reading, it moves the shared CurDataYear and DetailCon together to the
 * clock's year, once that year has a file.
 */
#include "RecordedCycleWatch.h"

#include <QSqlError>
#include <QSqlQuery>

#include "core/Clock.h"
#include "core/SharedState.h"
#include "storage/DataModule.h"

namespace qzm {

RecordedCycleWatch::RecordedCycleWatch(SharedState& state, Clock& clock, TDM& dm)
    : state_(state), clock_(clock), dm_(dm) {}

bool RecordedCycleWatch::Poll() {
  QDateTime newest;
  // A failed read leaves newest_ and polled_ alone, so the next good poll still compares with the
  // last stamp seen.
  if (!ReadNewest(&newest)) return false;
  const bool changed = polled_ && newest != newest_;
  polled_ = true;
  newest_ = newest;
  return changed;
}

bool RecordedCycleWatch::ReadNewest(QDateTime* newest) {
  const int year = clock_.today().year();
  // A new year's file appears with the station's first cycle of the year; until then the
  // year has no cycle.
  if (year != state_.CurDataYear || dm_.DetailCon.databaseName().isEmpty()) {
    const QString file = dm_.ExistingYearFile(year);
    if (file.isEmpty()) return true;
    state_.CurDataYear = year;
    dm_.SetupDetailCon(file);
  }
  if (!dm_.ConnectDetail(true)) {
    LastError = dm_.LastError;
    return false;
  }
  QSqlQuery q(dm_.DetailCon);
  // MAX over an empty table still gives one row, holding NULL, which becomes an invalid stamp and
  // not an error.
  if (!q.exec(QStringLiteral("SELECT MAX(MIDATE) FROM TOTALPOWER")) || !q.next()) {
    LastError = q.lastError().text();
    return false;
  }
  *newest = q.value(0).toDateTime();
  return true;
}

}  // namespace qzm
