#pragma once
// Installation settings of the link kept in "qzmsys.cfg" (INI format).

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace qzm {

class ConfigFile;

// The E4 unlock byte the inverters of this installation require: key "UnlockByte" of the
// [Link] section, two hex digits. Missing or malformed values give kDefaultUnlockByte (A5); a
// malformed one is reported in *problems.
int ReadUnlockByte(const ConfigFile& cfg, QStringList* problems = nullptr);

// Where the Wi-Fi module search broadcasts: key "DiscoveryAddress" of the [Link] section, an
// IPv4 address. Missing or malformed values give 255.255.255.255; a malformed one is reported.
QHostAddress ReadDiscoveryAddress(const ConfigFile& cfg, QStringList* problems = nullptr);

}  // namespace qzm
