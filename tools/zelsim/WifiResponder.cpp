#include "WifiResponder.h"

#include <QNetworkDatagram>

namespace zelsim {

WifiResponder::WifiResponder(quint16 port, WifiModule module, QObject* parent)
    : QObject(parent), port_(port), module_(std::move(module)) {}

bool WifiResponder::Open(QString* error) {
  // Shared with a station on the same machine that binds the same port for its answers.
  if (!socket_.bind(QHostAddress::LocalHost, port_,
                    QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
    *error = QStringLiteral("Wi-Fi port %1: %2").arg(port_).arg(socket_.errorString());
    return false;
  }
  connect(&socket_, &QUdpSocket::readyRead, this, [this] {
    while (socket_.hasPendingDatagrams()) {
      const QNetworkDatagram d = socket_.receiveDatagram();
      for (const QByteArray& a : module_.Answer(d.data())) {
        socket_.writeDatagram(a, QHostAddress::LocalHost, quint16(d.senderPort()));
      }
    }
  });
  return true;
}

}  // namespace zelsim
