#pragma once
// Installation settings of the link kept in "qzmsys.cfg" (INI format).

#include <QString>

namespace qzm {

// The E4 unlock byte the inverters of this installation require: key "UnlockByte" of the
// [Link] section, two hex digits. Missing or malformed values give kDefaultUnlockByte (A5).
int ReadUnlockByte(const QString& cfgFileName);

}  // namespace qzm
