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
  if (open >= perClient) return false;
  ++open;
  // A child, not a signal: the server takes every signal off a socket it hands to its
  // WebSockets.
  struct Held : QObject {
    Held(QObject* socket, std::shared_ptr<QHash<QString, int>> counts, QString address)
        : QObject(socket), counts(std::move(counts)), address(std::move(address)) {}
    ~Held() override {
      if (--(*counts)[address] <= 0) counts->remove(address);
    }
    std::shared_ptr<QHash<QString, int>> counts;
    QString address;
  };
  new Held(socket, open_, address);
  return true;
}

QTcpSocket* LimitedTcpServer::nextPendingConnection() {
  return NextAdmitted(count_, [this] { return QTcpServer::nextPendingConnection(); });
}

QTcpSocket* LimitedSslServer::nextPendingConnection() {
  return NextAdmitted(count_, [this] { return QSslServer::nextPendingConnection(); });
}

}  // namespace qzm
