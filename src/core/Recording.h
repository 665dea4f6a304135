#pragma once
// The saves the device link triggers at the end of a polling cycle and on disconnect.
// The storage implements it; the link only sees this interface.

namespace qzm {

class Recording {
 public:
  virtual ~Recording() = default;
  virtual bool SaveMStatus() = 0;
  virtual bool SaveHistoryData() = 0;
  virtual bool SaveTotalPower() = 0;
  // True while the respective save runs (it lets events through between rows).
  virtual bool SavingHistoryData() const = 0;
  virtual bool SavingTotalPower() const = 0;
};

}  // namespace qzm
