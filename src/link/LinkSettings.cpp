/*
 * Reads two link settings from the configuration, giving a built-in default when a key is absent
 * or its value unusable; only an unusable value is reported, and a null problem list drops the
 * report.
 */
#include "LinkSettings.h"

#include "FrameCodec.h"
#include "core/ConfigFile.h"

namespace qzm {

namespace {

void Report(QStringList* problems, const QString& key, const QString& value, const QString& why) {
  if (problems) *problems << QStringLiteral("qzmsys.cfg: %1 \"%2\" %3").arg(key, value, why);
}

}  // namespace

int ReadUnlockByte(const ConfigFile& cfg, QStringList* problems) {
  const QString key = QStringLiteral("Link/UnlockByte");
  const std::optional<QString> text = cfg.Value(key);
  if (!text) return kDefaultUnlockByte;
  bool ok = false;
  const int value = text->toInt(&ok, 16);
  // Base-16 toInt also takes "0xA5" and "-5": the length test stops the first, the range test the
  // second. A single digit passes, so "5" gives 0x05.
  if (ok && text->size() <= 2 && value >= 0 && value <= 0xFF) return value;
  Report(problems, key, *text, QStringLiteral("is not two hex digits: A5 is used"));
  return kDefaultUnlockByte;
}

QHostAddress ReadDiscoveryAddress(const ConfigFile& cfg, QStringList* problems) {
  const QString key = QStringLiteral("Link/DiscoveryAddress");
  const std::optional<QString> text = cfg.Value(key);
  if (!text) return QHostAddress(QHostAddress::Broadcast);
  const QHostAddress address(*text);
  if (address.protocol() == QAbstractSocket::IPv4Protocol) return address;
  Report(problems, key, *text, QStringLiteral("is not an IPv4 address: 255.255.255.255 is used"));
  return QHostAddress(QHostAddress::Broadcast);
}

}  // namespace qzm
