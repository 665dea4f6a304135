#include "TcpClientTransport.h"

#include "FrameCodec.h"

namespace qzm {

TcpClientTransport::TcpClientTransport(QObject* parent) : Transport(parent) {
  connect(&socket_, &QTcpSocket::readyRead, this, &TcpClientTransport::onReadyRead);
  connect(&socket_, &QTcpSocket::connected, this, &TcpClientTransport::onConnected);
  connect(&socket_, &QTcpSocket::disconnected, this, &TcpClientTransport::lost);
  connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    if (socket_.state() == QAbstractSocket::ConnectedState) return;
    if (connecting_)
      connectFailed();
    else
      lost();
  });
  connectTimer_.setSingleShot(true);
  connect(&connectTimer_, &QTimer::timeout, this, &TcpClientTransport::connectFailed);
}

TcpClientTransport::~TcpClientTransport() {
  // The socket reports its close while it is destroyed; nobody is left to hear it.
  socket_.disconnect(this);
  Close();
}

bool TcpClientTransport::Open(const TransportSettings& settings) {
  Close();
  if (settings.hostPort <= 0 || settings.hostPort > 65535) return false;
  connecting_ = true;
  connectTimer_.start(settings.connectTimeoutMs);
  socket_.connectToHost(settings.hostIp.trimmed(), static_cast<quint16>(settings.hostPort));
  return true;
}

void TcpClientTransport::onConnected() {
  if (!connecting_) return;
  connecting_ = false;
  connectTimer_.stop();
  // Each answer is read with the length of the command it answers: the read takes the
  // length when the answer's first byte arrives, after that command was sent.
  reader_ = std::make_unique<TcpFrameReader>([this] { return expected_; });
  emit opened();
}

void TcpClientTransport::connectFailed() {
  if (!connecting_) return;
  Close();
  emit openFailed();
}

void TcpClientTransport::Close() {
  connecting_ = false;
  connectTimer_.stop();
  closing_ = true;
  reader_.reset();
  if (socket_.state() != QAbstractSocket::UnconnectedState) {
    socket_.abort();
  }
  closing_ = false;
}

Written TcpClientTransport::Write(const QByteArray& frame) {
  expected_ = ExpectedAnswerLength(FrameCode(frame));
  const QByteArray bytes = NetFrame(frame);
  if (IsOpen() && socket_.write(bytes) < 0) {
    Close();
    emit connectionLost();
  }
  return {QStringLiteral("[TCPC]"), bytes};
}

void TcpClientTransport::onReadyRead() {
  const QByteArray bytes = socket_.readAll();
  if (!reader_ || reader_->Ended()) return;
  reader_->Feed(bytes);
}

std::optional<QByteArray> TcpClientTransport::TakeHandedOver() {
  if (!reader_) return std::nullopt;
  return reader_->Take();
}

void TcpClientTransport::lost() {
  if (closing_ || !reader_) return;  // only an established connection can be lost
  reader_.reset();
  if (socket_.state() != QAbstractSocket::UnconnectedState) {
    closing_ = true;
    socket_.abort();
    closing_ = false;
  }
  emit connectionLost();
}

}  // namespace qzm
