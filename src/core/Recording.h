#pragma once
// The saves the device link triggers at the end of a polling cycle and on disconnect.
// The storage implements it; the link only sees this interface.

#include <QDateTime>

namespace qzm {

class Recording {
 public:
  virtual ~Recording() = default;
  virtual bool SaveMStatus() = 0;
  // The rows of the readings that no save has written yet (the slots' HistoryDue / TotalDue),
  // stamped with `boundary`, the five-minute boundary of the cycle they belong to. Nothing
  // due: no row.
  virtual bool SaveHistoryData(const QDateTime& boundary) = 0;
  virtual bool SaveTotalPower(const QDateTime& boundary) = 0;
  // True while the respective save runs (it lets events through between rows).
  virtual bool SavingHistoryData() const = 0;
  virtual bool SavingTotalPower() const = 0;
};

}  // namespace qzm
