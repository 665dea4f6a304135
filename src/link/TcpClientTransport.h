#pragma once
// TCP client: the station connects to the modem host, without blocking: Open starts the
// connect, which ends in opened() or, after an error or the connect time-out, openFailed(). The
// reader takes exactly one answer of the expected length at a time and hands it over; the executor
// and the connection test collect it at their next tick. Read or write errors close the connection
// and report it lost.

#include "TcpFrameReader.h"
#include "Transport.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

namespace qzm {

class TcpClientTransport : public Transport {
  Q_OBJECT
 public:
  explicit TcpClientTransport(QObject* parent = nullptr);
  ~TcpClientTransport() override;
  bool Open(const TransportSettings& settings) override;
  void Close() override;
  bool IsOpen() const override { return socket_.state() == QAbstractSocket::ConnectedState; }
  Written Write(const QByteArray& frame) override;
  // The frame the reader has handed over, if any (taken and emptied); the executor and the
  // connection test collect it at the start of their ticks.
  std::optional<QByteArray> TakeHandedOver();

 signals:
  // The connection dropped (read or write error, peer closed).
  void connectionLost();

 private:
  void onReadyRead();
  void onConnected();
  void connectFailed();
  void lost();
  QTcpSocket socket_;
  QTimer connectTimer_;
  bool connecting_ = false;
  std::unique_ptr<TcpFrameReader> reader_;  // created on every connect, with its lock
  int expected_ = 20;                       // answer length of the frame last written
  bool closing_ = false;
};

}  // namespace qzm
