#pragma once
// Addresses the network transports and the module search share.

#include <QHostAddress>
#include <QString>

namespace qzm {

// The modem's address as the settings hold it: an address, or a name looked up once.
QHostAddress ResolveHost(const QString& hostText);

// An address of this computer (loopback included): a datagram from it on our own port is one
// of ours coming back, and a module that names it would lead back to us.
bool IsOwnAddress(const QHostAddress& address);

}  // namespace qzm
