#pragma once
// The modem as TCP server on the loopback (the station connects as client). The newest
// connection is the one that is served.

#include "StreamFramer.h"
#include "Transport.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace zelsim {

class TcpServerTransport : public Transport {
  Q_OBJECT
 public:
  explicit TcpServerTransport(quint16 listenPort, QObject* parent = nullptr);
  bool Open(QString* error) override;
  void Write(const QByteArray& bytes) override;
  void Drop() override;

 private:
  quint16 port_;
  QTcpServer server_;
  QPointer<QTcpSocket> client_;
  StreamFramer framer_;
};

}  // namespace zelsim
