#include "RecordedCycleWatch.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

#include "core/Clock.h"
#include "core/SharedState.h"
#include "storage/DataModule.h"

namespace qzm {

RecordedCycleWatch::RecordedCycleWatch(SharedState& state, Clock& clock, TDM& dm)
    : state_(state), clock_(clock), dm_(dm) {}

bool RecordedCycleWatch::Poll() {
  QDateTime newest;
  if (!ReadNewest(&newest)) {
    failing_ = true;
    return false;
  }
  const bool changed = std::exchange(failing_, false) || (polled_ && newest != newest_);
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
  // A connection the server dropped (a restart between two looks) is attached again at once,
  // once: the look then reads as if nothing had happened.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!dm_.ConnectDetail(true)) {
      LastError = dm_.LastError;
      return false;
    }
    QString error;
    {
      QSqlQuery q(dm_.DetailCon);
      q.setForwardOnly(true);
      if (q.exec(QStringLiteral("SELECT MAX(MIDATE) FROM TOTALPOWER")) && q.next()) {
        *newest = q.value(0).toDateTime();
        return true;
      }
      error = q.lastError().text().simplified();
    }
    LastError =
        QDir::toNativeSeparators(dm_.DetailCon.databaseName()) + QStringLiteral(": ") + error;
    const bool lost = dm_.DropIfLost(dm_.DetailCon, error);
    // Whatever went wrong, the next look starts from a fresh attachment.
    dm_.ConnectDetail(false);
    if (!lost) return false;
  }
  return false;
}

}  // namespace qzm
