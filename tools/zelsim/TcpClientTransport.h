#pragma once
// The modem as TCP client: connects to the station's server on the loopback and keeps trying
// until it gets in, also after the connection drops.

#include "StreamFramer.h"
#include "Transport.h"

#include <QTcpSocket>
#include <QTimer>

namespace zelsim {

class TcpClientTransport : public Transport {
  Q_OBJECT
 public:
  explicit TcpClientTransport(quint16 connectPort, QObject* parent = nullptr);
  bool Open(QString* error) override;
  void Write(const QByteArray& bytes) override;
  void Drop() override;

 private:
  quint16 port_;
  // Before the socket: a socket that closes as it is destroyed still starts the retry.
  QTimer retry_;
  QTcpSocket socket_;
  StreamFramer framer_;
};

}  // namespace zelsim
