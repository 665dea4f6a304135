#pragma once
// The sums of the energy list, read from the year files with one grouped statement per year
// file. Year files keep the energy per inverter and day (MIDAYENERGY, kept by a trigger with
// the history rows), so a list reads a few thousand rows per month instead of millions of
// history rows, and per inverter and month (MIMONTHENERGY) for the months and years layouts;
// a file without these tables is read from the next finer one it has, down to its history (a
// range on MIDATE where one month is asked, through its index).
//
// The database of a year: DetailCon for the year of the open history file, any other year
// file on MonthCon, which is closed again after the load; a year without a file is empty and
// gets none. The years layout takes a closed year's sums from the system database while its
// file is unchanged (ClosedYearSums), so it opens only the files that changed.

#include <QSqlDatabase>

#include "ClosedYearSums.h"
#include "core/EnergyTable.h"

namespace qzm {

struct RecordingClock;
class TDM;

class EnergyListReader : public EnergySource {
 public:
  EnergyListReader(const RecordingClock& recording, TDM& dm);

  Result ReadEnergy(int year, int month, int lastYear, EnergySums* sums, QString* error) override;

 private:
  // The open connection of a year's file, or nullptr (with *missing set when the file could
  // not be had).
  QSqlDatabase* YearDatabase(int year, bool* missing, QString* error);
  void named(int year, QString* error) const;
  bool ReadDays(QSqlDatabase& con, int year, int month, EnergySums* sums, QString* error);
  bool ReadMonths(QSqlDatabase& con, int year, EnergySums* sums, QString* error);
  bool ReadAllYears(int lastYear, EnergySums* sums, QString* error);
  bool ReadYears(QSqlDatabase& con, YearSums* sums, QString* error);

  const RecordingClock& recording_;
  TDM& dm_;
};

}  // namespace qzm
