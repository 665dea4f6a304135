/*
 * Listens for the modem, sends it request frames and turns the bytes it returns into received()
 * signals. onNewConnection checks the peer against host_ and gives an accepted socket its own
 * frame reader; onReadyRead feeds that reader and emits its frames. Write sets expected_, which
 * the readers ask for through a callback, and starts the quiet clock that closeIdle checks each
 * second. Wherever a connection is closed here, its signals are cut off before abort(), so the
 * disconnected handler does not run in the middle of it.
 */
#include "TcpServerTransport.h"

#include "FrameCodec.h"
#include "HostAddress.h"

namespace qzm {

TcpServerTransport::TcpServerTransport(QObject* parent) : Transport(parent) {
  server_.setMaxPendingConnections(kMaxPending);
  connect(&server_, &QTcpServer::newConnection, this, &TcpServerTransport::onNewConnection);
  idleCheck_.setInterval(1000);
  connect(&idleCheck_, &QTimer::timeout, this, &TcpServerTransport::closeIdle);
}

TcpServerTransport::~TcpServerTransport() {
  Close();
}

bool TcpServerTransport::Open(const TransportSettings& settings) {
  Close();
  host_ = ResolveHost(settings.hostIp);
  refused_.clear();
  if (settings.localPort <= 0 || settings.localPort > 65535) return false;
  if (!server_.listen(QHostAddress::AnyIPv4, static_cast<quint16>(settings.localPort)))
    return false;
  idleCheck_.start();
  return true;
}

void TcpServerTransport::Close() {
  idleCheck_.stop();
  server_.close();
  // The list is emptied before the sockets are aborted, so clients_ holds no entry for a socket
  // that is going away.
  std::vector<Client> old;
  old.swap(clients_);
  for (Client& c : old) {
    c.socket->disconnect(this);
    c.socket->abort();
    c.socket->deleteLater();
  }
}

Written TcpServerTransport::Write(const QByteArray& frame) {
  expected_ = ExpectedAnswerLength(FrameCode(frame));
  Written written{QStringLiteral("[TCPS]"), NetFrame(frame), 0};
  for (Client& c : clients_) {
    // A client that cannot be written to is skipped; the others still get the command.
    if (c.socket->write(written.bytes) < 0) continue;
    // A clock already running is left alone: with commands going out every 10 s and no answer, the
    // time still counts from the first of them. onReadyRead stops it.
    if (!c.quiet.isValid()) c.quiet.start();
    ++written.copies;
  }
  return written;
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
    // The modem has one connection: when it connects again, the old one is dead to it.
    while (!clients_.empty()) {
      // The pointer is copied because drop() erases the entry that holds it.
      QTcpSocket* old = clients_.front().socket;
      old->disconnect(this);
      old->abort();
      drop(old);
    }
    // The reader asks for expected_ when it works out a length, so it gets the value of the latest
    // Write and not the one from the time of connecting.
    clients_.push_back({socket,
                        std::make_unique<TcpFrameReader>([this] { return expected_; },
                                                         TcpFrameReader::OnBlankFrame::Drop),
                        QElapsedTimer()});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
  }
}

void TcpServerTransport::onReadyRead(QTcpSocket* socket) {
  Client* c = find(socket);
  if (!c) return;
  const QByteArray bytes = socket->readAll();
  c->quiet.invalidate();
  const QList<QByteArray> frames = c->reader->Feed(bytes);
  if (c->reader->BlankRun() >= kMaxBlankFrames) {
    socket->disconnect(this);
    socket->abort();
    drop(socket);
    return;
  }
  // Each frame is judged in turn: a late one is set aside, and the answer after it counts.
  for (const QByteArray& frame : frames) emit received(frame);
}

void TcpServerTransport::closeIdle() {
  for (std::size_t i = 0; i < clients_.size();) {
    Client& c = clients_[i];
    if (c.quiet.isValid() && c.quiet.elapsed() >= idleCloseMs) {
      QTcpSocket* socket = c.socket;
      socket->disconnect(this);
      socket->abort();
      drop(socket);
      // No step forward here: drop() erased entry i and the next client has moved into its place.
      continue;
    }
    ++i;
  }
}

TcpServerTransport::Client* TcpServerTransport::find(QTcpSocket* socket) {
  for (Client& c : clients_)
    if (c.socket == socket) return &c;
  return nullptr;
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
