/*
 * Passes each datagram up whole, without a framer, and remembers its sender's port for the answer.
 */
#include "UdpTransport.h"

#include <QNetworkDatagram>

namespace zelsim {

UdpTransport::UdpTransport(quint16 listenPort, quint16 replyPort, QObject* parent)
    : Transport(parent), listenPort_(listenPort), replyPort_(replyPort) {}

bool UdpTransport::Open(QString* error) {
  if (!socket_.bind(QHostAddress::LocalHost, listenPort_)) {
    *error = socket_.errorString();
    return false;
  }
  connect(&socket_, &QUdpSocket::readyRead, this, [this] {
    while (socket_.hasPendingDatagrams()) {
      const QNetworkDatagram d = socket_.receiveDatagram();
      senderPort_ = quint16(d.senderPort());
      emit FrameReceived(d.data());
    }
  });
  return true;
}

void UdpTransport::Write(const QByteArray& bytes) {
  // With replyPort_ 0, a request from port 50000 is answered to 50000; before the first request
  // both are 0 and nothing is sent.
  const quint16 port = replyPort_ ? replyPort_ : senderPort_;
  if (port) socket_.writeDatagram(bytes, QHostAddress::LocalHost, port);
}

}  // namespace zelsim
