#pragma once
// TCP client: the station connects to the modem host. The reader takes exactly one answer of
// the expected length at a time and hands it over; the executor and the connection test collect
// it at their next tick. Read or write errors close the connection and report it lost.

#include "TcpFrameReader.h"
#include "Transport.h"

#include <QTcpSocket>

#include <memory>

namespace qzm {

class TcpClientTransport : public Transport {
  Q_OBJECT
 public:
  static constexpr int kConnectTimeoutMs = 1500;

  explicit TcpClientTransport(QObject* parent = nullptr);
  ~TcpClientTransport() override;
  bool Open(const SharedState& settings) override;
  // Connects with the given time-out; used by Open and by the reconnect procedure.
  bool Connect(const QString& host, int port, int timeoutMs);
  void Close() override;
  bool IsOpen() const override { return socket_.state() == QAbstractSocket::ConnectedState; }
  QStringList Write(const QString& commandText, const QString& portName) override;
  void SetExpectedLength(int bytes) override { expected_ = bytes; }
  std::optional<QByteArray> TakeHandedOver() override;
  QString Name() const override { return QStringLiteral("TCP"); }

 private:
  void onReadyRead();
  void lost();
  QTcpSocket socket_;
  std::unique_ptr<TcpFrameReader> reader_;  // created on every connect, with its lock
  int expected_ = 20;
  bool closing_ = false;
};

}  // namespace qzm
