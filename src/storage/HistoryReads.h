#pragma once
// The charts' reads of the year files. The year of the current file goes through DetailCon;
// any other year's file (made from the template when missing) through DayCon for day reads
// and MonthCon for month reads, disconnected again afterwards. Days and months are selected
// by a half-open MIDATE range, which the date indexes serve; one inverter's month comes from
// its energy per day (MIDAYENERGY) where the file keeps it. The values are bound.

#include "core/charts/HistorySource.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace qzm {

class SharedState;
class TDM;

class HistoryReads : public HistorySource {
 public:
  HistoryReads(SharedState& state, TDM& dm);

  ReadOutcome ReadDay(const QDate& day, const QString& id, Measurement column,
                      std::vector<TimedValue>* rows) override;
  ReadOutcome ReadDayEnergy(const QDate& day, const QString& id,
                            std::vector<TimedValue>* rows) override;
  ReadOutcome ReadMonth(int year, int month, const QString& id, std::vector<double>* days) override;
  QString ReadError() const override { return LastError; }

  QString LastError;

 private:
  // The connection holding `year`, connected; nullptr when the year file cannot be had.
  QSqlDatabase* YearConnection(int year, QSqlDatabase& pastYears, ReadOutcome* outcome);
  // One column of a day's rows: of the inverter's history, or of the plant's totals.
  ReadOutcome readDayColumn(const QDate& day, const QString& id, const QString& detailColumn,
                            const QString& totalColumn, std::vector<TimedValue>* rows);
  // A statement on `con` failed: the file and the engine's reason go into LastError.
  ReadOutcome Failed(const QSqlDatabase& con, const QSqlQuery& q);

  SharedState& state_;
  TDM& dm_;
};

}  // namespace qzm
