#include "UdpTransport.h"

#include "FrameCodec.h"
#include "HostAddress.h"

#include <QNetworkDatagram>

namespace qzm {

std::optional<QByteArray> UdpAnswer(const QByteArray& datagram, bool fromModem, bool fromOurselves,
                                    const QByteArray& lastSent) {
  // Only the configured modem, at its address and port, may fill the answer slot.
  if (!fromModem) return std::nullopt;
  // A request is never its own answer (the device's answers are longer than requests).
  if (fromOurselves || datagram == lastSent) return std::nullopt;
  return datagram;
}

UdpTransport::UdpTransport(QObject* parent) : Transport(parent) {
  connect(&socket_, &QUdpSocket::readyRead, this, &UdpTransport::onReadyRead);
}

bool UdpTransport::Open(const TransportSettings& settings) {
  Close();
  host_ = ResolveHost(settings.hostIp);
  hostPort_ = static_cast<quint16>(settings.hostPort);
  if (settings.localPort <= 0 || settings.localPort > 65535) return false;
  return socket_.bind(QHostAddress::AnyIPv4, static_cast<quint16>(settings.localPort));
}

void UdpTransport::Close() {
  ++session_;
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.close();
}

Written UdpTransport::Write(const QByteArray& frame) {
  lastSent_ = NetFrame(frame);
  if (IsOpen() && !host_.isNull()) socket_.writeDatagram(lastSent_, host_, hostPort_);
  return {QStringLiteral("[UDP]"), lastSent_};
}

void UdpTransport::onReadyRead() {
  // Only the datagrams there now. Each answer sends the next request, and a modem that
  // answers before the last one is handled would otherwise keep this loop going through a
  // whole poll cycle, with the window's events waiting; a later answer comes with the next
  // notification.
  QList<QNetworkDatagram> pending;
  while (socket_.hasPendingDatagrams()) pending.append(socket_.receiveDatagram());
  const int session = session_;
  for (const QNetworkDatagram& d : pending) {
    if (session_ != session) return;  // closed (or reopened) by an answer's handling
    const bool fromModem = d.senderAddress().isEqual(host_, QHostAddress::ConvertV4MappedToIPv4) &&
                           d.senderPort() == hostPort_;
    // Whether it is our own is asked only of what came from the modem's address and port.
    if (const auto answer =
            UdpAnswer(d.data(), fromModem, fromModem && fromOurselves(d), lastSent_))
      emit received(*answer);
  }
}

bool UdpTransport::fromOurselves(const QNetworkDatagram& d) const {
  return d.senderPort() == socket_.localPort() && IsOwnAddress(d.senderAddress());
}

}  // namespace qzm
