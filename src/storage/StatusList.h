#pragma once
// The status list (DETAILLIST): every listed inverter with its state, patrol flag, power
// limit and energy of today, and the plant's month, year and all-time totals; the start-up
// load takes the list, its patrol flags and limits back from it. Taken from the plant in
// memory as a value, so that it can be written by the recording's writer as well as inside a
// settings save.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <vector>

namespace qzm {

struct PlantState;

struct StatusListRow {
  QString InverterID;
  std::int32_t InverterModel = 0;
  std::int32_t InverterStatus = 0;
  bool PatrolFlag = true;
  std::int32_t PowerTrack = 100;
  double KwhDay = 0;
};

struct StatusList {
  QDateTime stamp;  // MIDATE of every row: when the list was taken
  std::vector<StatusListRow> rows;
  double PlantKwhMonth = 0;
  double PlantKwhYear = 0;
  double PlantKwhAll = 0;
  // The totals in memory do not stand for the stored history (they could not be read): the
  // stored ones are written back, each inverter's day energy with the time it belongs to.
  bool keepStoredTotals = false;
};

StatusList TakeStatusList(const PlantState& plant, const QDateTime& now, bool totalsLoaded);

// DETAILLIST rewritten inside the caller's transaction on `sys`.
bool WriteStatusList(QSqlDatabase& sys, const StatusList& list, QString* error);

}  // namespace qzm
