/*
 * Keeps one loopback connection going: whenever the socket falls back to unconnected, through a
 * refused attempt, a remote close or Drop, a 200 ms timer is armed that connects again. Received
 * bytes pass through the framer, which is emptied on connecting so that a partial frame never
 * joins bytes of the next connection.
 */
#include "TcpClientTransport.h"

namespace zelsim {

namespace {
constexpr int kRetryMs = 200;
}

TcpClientTransport::TcpClientTransport(quint16 connectPort, QObject* parent)
    : Transport(parent), port_(connectPort), framer_(kNetPrefix.size() + kRequestSize, this) {
  connect(&framer_, &StreamFramer::FrameReceived, this, &Transport::FrameReceived);
  retry_.setSingleShot(true);
  retry_.setInterval(kRetryMs);
  connect(&retry_, &QTimer::timeout, this, [this] {
    if (socket_.state() == QAbstractSocket::UnconnectedState) {
      socket_.connectToHost(QHostAddress::LocalHost, port_);
    }
  });
  connect(&socket_, &QTcpSocket::readyRead, this, [this] { framer_.Feed(socket_.readAll()); });
  connect(&socket_, &QTcpSocket::connected, this, [this] { framer_.Reset(); });
  connect(&socket_, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
    if (s == QAbstractSocket::UnconnectedState) retry_.start();
  });
}

bool TcpClientTransport::Open(QString*) {
  // A refused attempt is not reported here; the retry timer handles it.
  socket_.connectToHost(QHostAddress::LocalHost, port_);
  return true;
}

void TcpClientTransport::Write(const QByteArray& bytes) {
  // Bytes written while disconnected are discarded, not queued.
  if (socket_.state() == QAbstractSocket::ConnectedState) {
    socket_.write(bytes);
    socket_.flush();
  }
}

void TcpClientTransport::Drop() {
  socket_.abort();
}

}  // namespace zelsim
