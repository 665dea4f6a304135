#pragma once
// The saves the device link triggers at the end of a polling cycle and on disconnect.
// The storage implements it; the link only sees this interface. Neither save waits for a
// database: the recording writes in threads of its own.

#include <QDateTime>

namespace qzm {

class Recording {
 public:
  virtual ~Recording() = default;
  // The status list as the plant stands now, written after the cycles recorded before it.
  virtual bool SaveMStatus() = 0;
  // The readings no record has taken yet (the slots' RecordDue) as one cycle record stamped
  // `boundary`, the five-minute boundary of the cycle they belong to: its history rows and its
  // plant row are kept together. Nothing due: no record.
  virtual void SaveCycle(const QDateTime& boundary) = 0;
};

}  // namespace qzm
