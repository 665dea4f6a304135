#include "LinkSettings.h"

#include "FrameCodec.h"

#include <QSettings>

namespace qzm {

int ReadUnlockByte(const QString& cfgFileName) {
  const QSettings cfg(cfgFileName, QSettings::IniFormat);
  const QString text = cfg.value(QStringLiteral("Link/UnlockByte")).toString().trimmed();
  bool ok = false;
  const int value = text.toInt(&ok, 16);
  return ok && text.size() <= 2 && value >= 0 && value <= 0xFF ? value : kDefaultUnlockByte;
}

QHostAddress ReadDiscoveryAddress(const QString& cfgFileName) {
  const QSettings cfg(cfgFileName, QSettings::IniFormat);
  const QHostAddress address(
      cfg.value(QStringLiteral("Link/DiscoveryAddress")).toString().trimmed());
  return address.protocol() == QAbstractSocket::IPv4Protocol
             ? address
             : QHostAddress(QHostAddress::Broadcast);
}

}  // namespace qzm
