#include "TcpServerTransport.h"

#include "FrameCodec.h"

namespace qzm {

TcpServerTransport::TcpServerTransport(QObject* parent) : Transport(parent) {
  connect(&server_, &QTcpServer::newConnection, this, &TcpServerTransport::onNewConnection);
}

TcpServerTransport::~TcpServerTransport() {
  Close();
}

bool TcpServerTransport::Open(const SharedState& settings) {
  Close();
  host_ = QHostAddress(settings.HostIP.trimmed());
  refused_.clear();
  if (settings.LocalHostPort <= 0 || settings.LocalHostPort > 65535) return false;
  return server_.listen(QHostAddress::AnyIPv4, static_cast<quint16>(settings.LocalHostPort));
}

void TcpServerTransport::Close() {
  server_.close();
  std::vector<Client> old;
  old.swap(clients_);
  for (Client& c : old) {
    c.socket->disconnect(this);
    c.socket->abort();
    c.socket->deleteLater();
  }
}

QStringList TcpServerTransport::Write(const QString& commandText, const QString& /*portName*/) {
  const QString framed = QLatin1String(kNetPrefixText) + commandText;
  const QByteArray bytes = HexTextToBytes(framed);
  QStringList lines;
  for (Client& c : clients_) {
    // A client that cannot be written to is skipped; the others still get the command.
    if (c.socket->write(bytes) < 0) continue;
    lines << QStringLiteral("[TCPS][") + framed + QStringLiteral("]  ");
  }
  return lines;
}

void TcpServerTransport::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    const QHostAddress peer = socket->peerAddress();
    if (!peer.isEqual(host_, QHostAddress::ConvertV4MappedToIPv4)) {
      bool v4 = false;
      const quint32 ip = peer.toIPv4Address(&v4);
      const QString shown = v4 ? QHostAddress(ip).toString() : peer.toString();
      socket->abort();
      socket->deleteLater();
      if (!refused_.contains(shown)) {
        refused_.insert(shown);
        emit refused(shown);
      }
      continue;
    }
    auto reader = std::make_unique<TcpFrameReader>([this] { return expected_; });
    TcpFrameReader* r = reader.get();
    clients_.push_back({socket, std::move(reader)});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, r] {
      const QByteArray bytes = socket->readAll();
      if (!r->Feed(bytes)) return;
      if (std::optional<QByteArray> frame = r->Take()) emit received(*frame);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
  }
}

void TcpServerTransport::drop(QTcpSocket* socket) {
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    if (it->socket != socket) continue;
    clients_.erase(it);
    socket->deleteLater();
    return;
  }
}

}  // namespace qzm
