#pragma once
// UDP: each command is one datagram to the modem host; each datagram from the modem host on
// the local port is one answer. Datagrams from any other address are dropped.

#include "Transport.h"

#include <QHostAddress>
#include <QUdpSocket>

namespace qzm {

class UdpTransport : public Transport {
  Q_OBJECT
 public:
  explicit UdpTransport(QObject* parent = nullptr);
  bool Open(const SharedState& settings) override;
  void Close() override;
  bool IsOpen() const override { return socket_.state() == QAbstractSocket::BoundState; }
  QStringList Write(const QString& commandText, const QString& portName) override;
  QString Name() const override { return QStringLiteral("UDP"); }

 private:
  void onReadyRead();
  QUdpSocket socket_;
  QHostAddress host_;
  quint16 hostPort_ = 0;
};

}  // namespace qzm
