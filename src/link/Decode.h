#pragma once
// Decoding is pure: an answer of `inverterId` becomes a reading, or nothing when it is not a
// well-formed answer of that inverter to that kind of request.

#include "Answer.h"
#include "Readings.h"
#include "core/Calibration.h"

#include <optional>

namespace qzm {

std::optional<StatusReading> DecodeStatus(const QString& inverterId, const Answer& answer,
                                          const Calibration& calibration);
std::optional<FiveMinuteReading> DecodeFiveMinute(const QString& inverterId, const Answer& answer,
                                                  const Calibration& calibration);

}  // namespace qzm
