/*
 * Resets and searches the inverter slots and judges identity codes by their digits. Whether an
 * inverter's code is valid rests on the model that ModelOfID reads from its first two digits.
 */
#include "PlantState.h"

#include "Conversions.h"

#include <algorithm>

namespace qzm {

void PlantState::ResetInverters() {
  for (int n = 1; n <= kMaxInverters; ++n) {
    InverterSlot& s = slot(n);
    s.InverterID.clear();
    s.PowerFiveStr.clear();
    s.Group.clear();
    s.InverterModel = 0;
    s.InverterStatus = StatusOn;
    s.DcCurrent = s.DcVoltage = s.AcCurrent = s.AcVoltage = 0;
    s.Temperature = 0;
    s.PowerFive = 0;
    s.KwhFive = 0;
    s.KwhDay = 0;
    s.PowerTrack = 100;
    s.PatrolFlag = true;
    s.RecordDue = false;
    s.heard = Heard::NotYet;
  }
  PlantKwhDay = PlantKwhMonth = PlantKwhYear = PlantKwhAll = 0;
  MaxInverterNum = 0;
}

int FindInverter(const PlantState& plant, const QString& id) {
  // Free slots have an empty ID, so an empty search text would match the first of them.
  if (id.trimmed().isEmpty()) return 0;
  for (int n = 1; n <= kMaxInverters; ++n)
    if (plant.slot(n).InverterID == id) return n;
  return 0;
}

std::int32_t ModelOfID(const QString& id) {
  // Characters that are not hex digits count as 0, as the binary-text route does.
  const int hi = id.size() > 0 ? std::max(HexDigitValue(id[0]), 0) : 0;
  const int lo = id.size() > 1 ? std::max(HexDigitValue(id[1]), 0) : 0;
  // For an ID starting with C1 the byte is 193, and 193 >> 5 gives model 6.
  return ((hi << 4) | lo) >> 5;
}

static bool allHex(const QString& text) {
  for (QChar c : text)
    if (HexDigitValue(c) < 0) return false;
  return true;
}

bool IsValidInverterID(const QString& id) {
  if (id.trimmed().size() != 4 || !allHex(id)) return false;
  const int model = ModelOfID(id);
  // Models 0 and 7 are refused, which leaves the codes whose first digit is 2 to D.
  return model >= 1 && model <= 6;
}

bool IsValidModemID(const QString& id) {
  const QString t = id.trimmed();
  if (t.size() != 8 || !allHex(t)) return false;
  // The sets below list capitals only, so lower-case input has to be raised first.
  const QString u = t.toUpper();
  const auto in = [](QChar c, const char* set) { return QString::fromLatin1(set).contains(c); };
  return u[2] != QLatin1Char('0') && in(u[3], "123456789ABC") && u[4] != QLatin1Char('0') &&
         in(u[5], "123456789ABCDEF");
}

}  // namespace qzm
