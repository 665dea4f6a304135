#include "UdpTransport.h"

#include "FrameCodec.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>

namespace qzm {

UdpTransport::UdpTransport(QObject* parent) : Transport(parent) {
  connect(&socket_, &QUdpSocket::readyRead, this, &UdpTransport::onReadyRead);
}

bool UdpTransport::Open(const SharedState& settings) {
  Close();
  host_ = QHostAddress(settings.HostIP.trimmed());
  if (host_.isNull()) {
    const QHostInfo info = QHostInfo::fromName(settings.HostIP.trimmed());
    if (!info.addresses().isEmpty()) host_ = info.addresses().first();
  }
  hostPort_ = static_cast<quint16>(settings.HostPort);
  if (settings.LocalHostPort <= 0 || settings.LocalHostPort > 65535) return false;
  return socket_.bind(QHostAddress::AnyIPv4, static_cast<quint16>(settings.LocalHostPort));
}

void UdpTransport::Close() {
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.close();
}

QStringList UdpTransport::Write(const QString& commandText, const QString& /*portName*/) {
  const QString framed = QLatin1String(kNetPrefixText) + commandText;
  lastSent_ = HexTextToBytes(framed);
  if (IsOpen() && !host_.isNull()) socket_.writeDatagram(lastSent_, host_, hostPort_);
  return {QStringLiteral("[UDP][") + framed + QStringLiteral("]  ")};
}

void UdpTransport::onReadyRead() {
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram d = socket_.receiveDatagram();
    // Only the configured modem, at its address and port, may fill the answer slot.
    if (!d.senderAddress().isEqual(host_, QHostAddress::ConvertV4MappedToIPv4) ||
        d.senderPort() != hostPort_)
      continue;
    // A request is never its own answer (the device's answers are longer than requests).
    if (fromOurselves(d) || d.data() == lastSent_) continue;
    emit received(d.data());
  }
}

bool UdpTransport::fromOurselves(const QNetworkDatagram& d) const {
  if (d.senderPort() != socket_.localPort()) return false;
  const QHostAddress sender = d.senderAddress();
  if (sender.isLoopback()) return true;
  for (const QHostAddress& own : QNetworkInterface::allAddresses())
    if (own.isEqual(sender, QHostAddress::ConvertV4MappedToIPv4)) return true;
  return false;
}

}  // namespace qzm
