#pragma once
// The listening socket of the web page, bounding what one client may hold: at most
// kConnectionsPerClient open connections per address, and at most kMaxUnread bytes waiting
// unread on a connection (a request's headers and body are small: the page is read-only).

#include <QHash>
#include <QHostAddress>
#include <QSslServer>
#include <QTcpServer>

#include <memory>

namespace qzm {

constexpr int kConnectionsPerClient = 16;
constexpr qint64 kMaxUnread = 16 * 1024;

// Counts the open connections of each client address.
class ClientCount {
 public:
  int perClient = kConnectionsPerClient;
  // Whether `socket` may stay open; if so it is counted until it is destroyed.
  bool Admit(QTcpSocket* socket);
  int Of(const QHostAddress& address) const { return open_->value(address.toString()); }

 private:
  // Shared with the sockets, which may outlive the server by a moment.
  std::shared_ptr<QHash<QString, int>> open_ = std::make_shared<QHash<QString, int>>();
};

class LimitedTcpServer : public QTcpServer {
 public:
  explicit LimitedTcpServer(int perClient, QObject* parent) : QTcpServer(parent) {
    count_.perClient = perClient;
  }
  QTcpSocket* nextPendingConnection() override;

 private:
  ClientCount count_;
};

class LimitedSslServer : public QSslServer {
 public:
  explicit LimitedSslServer(int perClient, QObject* parent) : QSslServer(parent) {
    count_.perClient = perClient;
  }
  QTcpSocket* nextPendingConnection() override;

 private:
  ClientCount count_;
};

}  // namespace qzm
