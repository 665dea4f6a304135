/*
 * Parses or looks up host text and compares addresses with the machine's interfaces, asking Qt
 * afresh on each call.
 */
#include "HostAddress.h"

#include <QHostInfo>
#include <QNetworkInterface>

namespace qzm {

QHostAddress ResolveHost(const QString& hostText) {
  const QString text = hostText.trimmed();
  QHostAddress host(text);
  if (host.isNull()) {
    // Blocks the caller until the lookup ends; if nothing is found, the result stays null.
    const QHostInfo info = QHostInfo::fromName(text);
    if (!info.addresses().isEmpty()) host = info.addresses().first();
  }
  return host;
}

bool IsOwnAddress(const QHostAddress& address) {
  if (address.isLoopback()) return true;
  for (const QHostAddress& own : QNetworkInterface::allAddresses())
    if (own.isEqual(address, QHostAddress::ConvertV4MappedToIPv4)) return true;
  return false;
}

}  // namespace qzm
