#pragma once
// What the link reports about the plant: the readings it decoded, the commands an inverter
// acknowledged or never answered, and the cycles it ended or cut short. The station's plant
// model decides what each means for the slots, the totals and the record; the link changes
// none of them itself.

#include "Command.h"
#include "Readings.h"

#include <QDateTime>

namespace qzm {

class PlantUpdates {
 public:
  virtual ~PlantUpdates() = default;
  // `slot`: the listed inverter the command addressed, 0 for none.
  virtual void StatusRead(int slot, const Command& command, const StatusReading& reading) = 0;
  // `polled`: the read of a poll cycle, whose interval is recorded; any other read is shown.
  virtual void FiveMinuteRead(int slot, const Command& command, const FiveMinuteReading& reading,
                              bool polled) = 0;
  // The inverter echoed an on, off or limit command.
  virtual void Acknowledged(int slot, const Command& command) = 0;
  // An inverter command (limit, status, on, off, five-minute read) got no acceptable answer.
  virtual void Failed(int slot, const Command& command, bool polled) = 0;
  // The last inverter's five-minute outcome ended the cycle of `boundary`; `answered`
  // inverters gave their five-minute data.
  virtual void CycleEnded(const QDateTime& boundary, int answered) = 0;
  // The link ended (or lost the modem) while readings of `boundary` may be unrecorded.
  virtual void CycleCut(const QDateTime& boundary) = 0;
  // The link ended, failed its test or lost the modem: no reading of slots 1..lastSlot is
  // current any more.
  virtual void ReadingsGone(int lastSlot) = 0;
};

}  // namespace qzm
