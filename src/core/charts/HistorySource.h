#pragma once
// The stored history as the charts read it: one day of one column (a single inverter, or the
// plant's power totals) and the energy of every day of one month. The storage implements it
// over the year files; a read of a year whose file cannot be had says so, so the charts can
// warn and stay empty.

#include "MeasurementFamily.h"

#include <QDate>
#include <QString>

#include <vector>

namespace qzm {

// A year without a file reads as empty (Ok): it has no history.
enum class ReadOutcome { Ok, Failed };

class HistorySource {
 public:
  virtual ~HistorySource() = default;

  // Rows of day `day` in time order. An empty id reads the plant totals (AC power only, the
  // mean of the rows of each time stamp); otherwise the column of that inverter's rows.
  virtual ReadOutcome ReadDay(const QDate& day, const QString& id, Measurement column,
                              std::vector<TimedValue>* rows) = 0;
  // The energy (kWh) of each of the day's recorded five minutes, in time order; an empty id
  // reads the plant's (the mean of the rows of each time stamp, as its power).
  virtual ReadOutcome ReadDayEnergy(const QDate& /*day*/, const QString& /*id*/,
                                    std::vector<TimedValue>* rows) {
    rows->clear();
    return ReadOutcome::Failed;
  }
  // Energy (kWh) of each day of the month: (*days)[d] for day d, index 0 unused. An empty id
  // reads the plant.
  virtual ReadOutcome ReadMonth(int year, int month, const QString& id,
                                std::vector<double>* days) = 0;
  // Why the last read Failed.
  virtual QString ReadError() const { return {}; }
};

}  // namespace qzm
