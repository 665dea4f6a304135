#pragma once
// Installation settings of the link kept in "qzmsys.cfg" (INI format).

#include <QHostAddress>
#include <QString>

namespace qzm {

// The E4 unlock byte the inverters of this installation require: key "UnlockByte" of the
// [Link] section, two hex digits. Missing or malformed values give kDefaultUnlockByte (A5).
int ReadUnlockByte(const QString& cfgFileName);

// Where the Wi-Fi module search broadcasts: key "DiscoveryAddress" of the [Link] section, an
// IPv4 address. Missing or malformed values give 255.255.255.255.
QHostAddress ReadDiscoveryAddress(const QString& cfgFileName);

}  // namespace qzm
