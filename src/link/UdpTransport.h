#pragma once
// UDP: each command is one datagram to the modem host; each datagram from the modem's address
// and port on the local port is one answer. Datagrams from anywhere else, and our own (a modem
// address that points back at this socket), are dropped.

#include "Transport.h"

#include <QHostAddress>
#include <QUdpSocket>

#include <optional>

class QNetworkDatagram;

namespace qzm {

// The answer candidate one datagram is: the datagram whole, when it came from the modem's
// address and port and is neither one of our own coming back nor the request just sent;
// nothing otherwise. One datagram is never more than one answer.
std::optional<QByteArray> UdpAnswer(const QByteArray& datagram, bool fromModem, bool fromOurselves,
                                    const QByteArray& lastSent);

class UdpTransport : public Transport {
  Q_OBJECT
 public:
  explicit UdpTransport(QObject* parent = nullptr);
  bool Open(const TransportSettings& settings) override;
  void Close() override;
  bool IsOpen() const override { return socket_.state() == QAbstractSocket::BoundState; }
  Written Write(const QByteArray& frame) override;

 private:
  void onReadyRead();
  bool fromOurselves(const QNetworkDatagram& d) const;
  QUdpSocket socket_;
  QByteArray lastSent_;
  QHostAddress host_;
  quint16 hostPort_ = 0;
  int session_ = 0;  // counts the closes: datagrams of an earlier session are not handed over
};

}  // namespace qzm
