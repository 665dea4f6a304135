#pragma once
// Fills a station year file with benchmark history fast: the rows go in with the history
// indexes and the per-day/per-month triggers off, one statement per day, and the indexes and
// the energy tables are made afterwards from the rows, as the triggers would have kept them.
// 10 million rows take minutes this way instead of the better part of an hour.

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace qzm {

struct HistoryFill {
  QDate firstDay;
  int days = 0;
  int inverters = 999;
  int recordingsPerDay = 170;  // every 5 minutes from 05:00
  // The energy of a history row, an SQL expression of :i (inverter 1..) and :s (recording).
  QString kwhExpression = QStringLiteral("0.0137");
  // Whether each recording also gets its plant row in TOTALPOWER.
  bool plantRows = false;
};

// `con` is an open connection to a year file made from the station's template.
bool FillHistory(QSqlDatabase& con, const HistoryFill& fill);

}  // namespace qzm
