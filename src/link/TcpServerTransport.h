#pragma once
// TCP server: the modem host connects to the station; connections from any other address
// are refused, as UDP drops datagrams from them. The modem keeps one connection: a new one from
// its host replaces the old, and a connection that stays useless (nothing but blank frames, or
// no answer at all for a long time after commands went out) is closed so the modem connects
// again. Each command goes to the connected client, whose handler frames its answers by the
// expected length of the command in flight when an answer's first byte arrives and hands each
// one to the main thread's answer slot.

#include "TcpFrameReader.h"
#include "Transport.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

namespace qzm {

class TcpServerTransport : public Transport {
  Q_OBJECT
 public:
  static constexpr int kMaxPending = 4;      // connections not yet taken by the event loop
  static constexpr int kMaxBlankFrames = 3;  // in a row, before the connection is closed

  explicit TcpServerTransport(QObject* parent = nullptr);
  ~TcpServerTransport() override;
  bool Open(const TransportSettings& settings) override;
  void Close() override;
  bool IsOpen() const override { return server_.isListening(); }
  Written Write(const QByteArray& frame) override;
  int Clients() const { return static_cast<int>(clients_.size()); }

  // A connection that was sent commands and has sent nothing back for this long is closed.
  int idleCloseMs = 300000;

 signals:
  // A peer other than the modem host tried to connect (told once per address and open).
  void refused(const QString& address);

 private:
  struct Client {
    QTcpSocket* socket;
    std::unique_ptr<TcpFrameReader> reader;
    QElapsedTimer quiet;  // since the last bytes from the modem; invalid: not waiting for any
  };
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void closeIdle();
  void drop(QTcpSocket* socket);
  Client* find(QTcpSocket* socket);
  QTcpServer server_;
  std::vector<Client> clients_;
  QHostAddress host_;
  QSet<QString> refused_;
  QTimer idleCheck_;
  int expected_ = 20;  // answer length of the frame last written
};

}  // namespace qzm
