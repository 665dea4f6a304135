#pragma once
// The requests the station sends, to pick from by number: every kind of command, to the
// inverters of the fuzz plant and to one that is not listed.

#include "link/Command.h"
#include "link/FrameCodec.h"

#include <QList>

namespace qzm::fuzz {

inline const QString kModem = QStringLiteral("12345678");
// One inverter of each model 1..6 (the model is the top three bits of the ID).
inline const QStringList kInverters = {"2000", "4A07", "6123", "8F00", "A0B1", "D0FF"};
inline const QString kUnlisted = QStringLiteral("4B00");

inline Command Request(int choice) {
  const int kind = choice % 12;
  const int who = choice / 12 % 7;
  const QString inverter = who < kInverters.size() ? kInverters[who] : kUnlisted;
  switch (kind) {
    case 0:
      return StatusRequest(kModem, inverter);
    case 1:
      return ChartDataRequest(kModem, inverter);
    case 2:
      return PowerRequest(kModem, inverter, choice % 101);
    case 3:
      return BuildRequest(kCodeOn, kModem, inverter, TrailerOf(kCodeOn));
    case 4:
      return BuildRequest(kCodeOff, kModem, inverter, TrailerOf(kCodeOff));
    case 5:
      return GetModemIdRequest();
    case 6:
      return TestRequest(kModem);
    case 7:
      return UnlockRequest(kModem, kDefaultUnlockByte);
    case 8:
      return BuildRequest(kCodeGetInverterId, kModem, QStringLiteral("FFFF"),
                          TrailerOf(kCodeGetInverterId));
    case 9:
      return BuildRequest(kCodeSetInverterId, kModem, inverter, TrailerOf(kCodeSetInverterId));
    case 10:
      return BuildRequest(kCodeSetModemId, QStringLiteral("87654321"), QStringLiteral("FFFF"),
                          TrailerOf(kCodeSetModemId));
    default:
      return Command();  // nothing in flight
  }
}

}  // namespace qzm::fuzz
