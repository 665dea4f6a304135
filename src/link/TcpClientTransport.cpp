#include "TcpClientTransport.h"

#include "FrameCodec.h"

namespace qzm {

TcpClientTransport::TcpClientTransport(QObject* parent) : Transport(parent) {
  connect(&socket_, &QTcpSocket::readyRead, this, &TcpClientTransport::onReadyRead);
  connect(&socket_, &QTcpSocket::disconnected, this, &TcpClientTransport::lost);
  connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    if (socket_.state() == QAbstractSocket::ConnectedState) return;
    lost();
  });
}

TcpClientTransport::~TcpClientTransport() {
  // The socket reports its close while it is destroyed; nobody is left to hear it.
  socket_.disconnect(this);
  Close();
}

bool TcpClientTransport::Open(const SharedState& settings) {
  return Connect(settings.HostIP, settings.HostPort, kConnectTimeoutMs);
}

bool TcpClientTransport::Connect(const QString& host, int port, int timeoutMs) {
  Close();
  if (port <= 0 || port > 65535) return false;
  socket_.connectToHost(host.trimmed(), static_cast<quint16>(port));
  if (!socket_.waitForConnected(timeoutMs)) {
    Close();
    return false;
  }
  // Each answer is read with the length of the command it answers: the read takes the
  // length when the answer's first byte arrives, after that command was sent.
  reader_ = std::make_unique<TcpFrameReader>([this] { return expected_; });
  return true;
}

void TcpClientTransport::Close() {
  closing_ = true;
  reader_.reset();
  if (socket_.state() != QAbstractSocket::UnconnectedState) {
    socket_.abort();
  }
  closing_ = false;
}

QStringList TcpClientTransport::Write(const QString& commandText, const QString& /*portName*/) {
  const QString framed = QLatin1String(kNetPrefixText) + commandText;
  if (IsOpen() && socket_.write(HexTextToBytes(framed)) < 0) {
    Close();
    emit connectionLost();
  }
  return {QStringLiteral("[TCPC][") + framed + QStringLiteral("]  ")};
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
