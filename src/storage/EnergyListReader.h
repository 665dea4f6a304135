#pragma once
// The sums of the energy list, read from the year files with one grouped statement per year
// file. Year files keep the energy per inverter and day (MIDAYENERGY, kept by a trigger with
// the history rows), so a list reads a few thousand rows per month instead of millions of
// history rows, and per inverter and month (MIMONTHENERGY) for the months and years layouts;
// a file without these tables is read from the next finer one it has, down to its history (a
// range on MIDATE where one month is asked, through its index).
//
// The database of a year: DetailCon for the year of the open history file, any other year
// file (made from the template when missing, as every reader of past years does) on
// MonthCon, which is closed again after the load.

#include <QSqlDatabase>

#include "core/EnergyTable.h"

namespace qzm {

class SharedState;
class TDM;

class EnergyListReader : public EnergySource {
 public:
  EnergyListReader(const SharedState& state, TDM& dm);

  Result ReadEnergy(int year, int month, int lastYear, EnergySums* sums, QString* error) override;

 private:
  // The open connection of a year's file, or nullptr (with *missing set when the file could
  // not be had).
  QSqlDatabase* YearDatabase(int year, bool* missing, QString* error);
  void named(int year, QString* error) const;
  bool ReadDays(QSqlDatabase& con, int year, int month, EnergySums* sums, QString* error);
  bool ReadMonths(QSqlDatabase& con, int year, EnergySums* sums, QString* error);
  bool ReadYears(QSqlDatabase& con, int firstYear, int lastYear, EnergySums* sums, QString* error);

  const SharedState& state_;
  TDM& dm_;
};

}  // namespace qzm
