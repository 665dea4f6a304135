#pragma once
// Where the recording stands: the day of the last roll-over check of the totals, the
// five-minute boundary the poll started last, when the last cycle was recorded and the year
// file open for writing.

#include <QDate>
#include <QDateTime>

#include <cstdint>

namespace qzm {

struct RecordingClock {
  // Only the poll scheduler moves the boundary (hour, minute); what has been recorded is
  // tracked per slot (InverterSlot::RecordDue).
  QDate LastSaveDate;
  std::int32_t LastSaveHour = 0;
  std::int32_t LastSaveMinute = -1;
  QDateTime LastCycleEnd;  // when the last poll cycle was completed and recorded; null: none yet
  std::int32_t CurDataYear = 0;
};

}  // namespace qzm
