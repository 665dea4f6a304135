#include "UdpTransport.h"

#include "FrameCodec.h"

#include <QHostInfo>
#include <QNetworkDatagram>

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
  if (IsOpen() && !host_.isNull()) socket_.writeDatagram(HexTextToBytes(framed), host_, hostPort_);
  return {QStringLiteral("[UDP][") + framed + QStringLiteral("]  ")};
}

void UdpTransport::onReadyRead() {
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram d = socket_.receiveDatagram();
    // Only the configured modem host may fill the answer slot.
    if (!d.senderAddress().isEqual(host_, QHostAddress::ConvertV4MappedToIPv4)) continue;
    emit received(d.data());
  }
}

}  // namespace qzm
