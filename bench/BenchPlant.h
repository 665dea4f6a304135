#pragma once
// The plant the cycle benchmarks poll: `inverters` inverters with IDs from 2001 upward, of the
// models those IDs name, with the day chart over the whole day and no patrol.
#include <QStringList>

#include "core/Clock.h"
#include "core/PlantState.h"
#include "core/SharedState.h"

namespace qzm::bench {

// Fills `shared`'s inverter list and returns the IDs, for the simulator's --inverters.
inline QStringList ListPlant(SharedState& shared, int inverters) {
  QStringList list;
  for (int n = 1; n <= inverters; ++n) {
    const QString id = QStringLiteral("%1").arg(0x2000 + n, 4, 16, QLatin1Char('0')).toUpper();
    shared.slot(n).InverterID = id;
    shared.slot(n).InverterModel = ModelOfID(id);
    list << id;
  }
  shared.MaxInverterNum = inverters;
  shared.DayChartFrom = 1;
  shared.DayChartTo = 24;
  shared.bAutoPatrol = false;
  return list;
}

// Noon on a summer day, the last cycle saved at 12:04: the cycle a benchmark starts by hand
// is the 12:05 one.
inline void SetBeforeTheNoonCycle(SharedState& shared, Clock& clock) {
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
  shared.LastSaveDate = clock.today();
  shared.LastSaveHour = 12;
  shared.LastSaveMinute = 4;
}

}  // namespace qzm::bench
