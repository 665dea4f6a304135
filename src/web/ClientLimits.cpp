#include "ClientLimits.h"

#include <QTcpSocket>

namespace qzm {

namespace {

// A connection that sends more than a request's worth without it being read is cut.
void BoundUnread(QTcpSocket* socket) {
  // Connected before the server's own reader: this runs first on every read.
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
    if (socket->bytesAvailable() > kMaxUnread) socket->abort();
  });
}

// next: the base server's own nextPendingConnection.
template <typename Next>
QTcpSocket* NextAdmitted(ClientCount& count, Next next) {
  while (QTcpSocket* socket = next()) {
    if (count.Admit(socket)) {
      BoundUnread(socket);
      return socket;
    }
    socket->abort();
    socket->deleteLater();
  }
  return nullptr;
}

}  // namespace

bool ClientCount::Admit(QTcpSocket* socket) {
  const QString address = socket->peerAddress().toString();
  int& open = (*open_)[address];
  if (open >= kConnectionsPerClient) return false;
  ++open;
  QObject::connect(socket, &QObject::destroyed, [counts = open_, address] {
    if (--(*counts)[address] <= 0) counts->remove(address);
  });
  return true;
}

QTcpSocket* LimitedTcpServer::nextPendingConnection() {
  return NextAdmitted(count_, [this] { return QTcpServer::nextPendingConnection(); });
}

QTcpSocket* LimitedSslServer::nextPendingConnection() {
  return NextAdmitted(count_, [this] { return QSslServer::nextPendingConnection(); });
}

}  // namespace qzm
