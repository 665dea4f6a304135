#pragma once
// UDP on the loopback: one datagram is one frame.

#include "Transport.h"

#include <QHostAddress>
#include <QUdpSocket>

namespace zelsim {

class UdpTransport : public Transport {
  Q_OBJECT
 public:
  // replyPort 0 answers the port the request came from.
  UdpTransport(quint16 listenPort, quint16 replyPort, QObject* parent = nullptr);
  bool Open(QString* error) override;
  void Write(const QByteArray& bytes) override;

 private:
  quint16 listenPort_;
  quint16 replyPort_;
  quint16 senderPort_ = 0;
  QUdpSocket socket_;
};

}  // namespace zelsim
