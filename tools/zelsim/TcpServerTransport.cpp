/*
 * Listens on the loopback and serves one client at a time, feeding its bytes to the framer and
 * writing answers back to it. A new connection aborts the previous one and clears its partial
 * frame.
 */
#include "TcpServerTransport.h"

namespace zelsim {

TcpServerTransport::TcpServerTransport(quint16 listenPort, QObject* parent)
    : Transport(parent), port_(listenPort), framer_(kNetPrefix.size() + kRequestSize, this) {
  connect(&framer_, &StreamFramer::FrameReceived, this, &Transport::FrameReceived);
}

bool TcpServerTransport::Open(QString* error) {
  if (!server_.listen(QHostAddress::LocalHost, port_)) {
    *error = server_.errorString();
    return false;
  }
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
      if (client_) client_->abort();
      client_ = s;
      framer_.Reset();
      connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      connect(s, &QTcpSocket::readyRead, this, [this, s] {
        // A replaced socket can live on until its deferred deletion, so its data is ignored.
        if (s == client_) framer_.Feed(s->readAll());
      });
    }
  });
  return true;
}

void TcpServerTransport::Write(const QByteArray& bytes) {
  // The QPointer turns null once the socket is deleted.
  if (client_) {
    client_->write(bytes);
    client_->flush();
  }
}

void TcpServerTransport::Drop() {
  if (client_) client_->abort();
  framer_.Reset();
}

}  // namespace zelsim
