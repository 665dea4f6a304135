#pragma once
// TCP server: the modem host connects to the station; connections from any other address
// are refused, as UDP drops datagrams from them. Every command goes to every connected client; each
// client has its own handler that frames its answers by the expected length of the command in
// flight when an answer's first byte arrives, and hands each one to the main thread's answer slot.

#include "TcpFrameReader.h"
#include "Transport.h"

#include <QHostAddress>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace qzm {

class TcpServerTransport : public Transport {
  Q_OBJECT
 public:
  explicit TcpServerTransport(QObject* parent = nullptr);
  ~TcpServerTransport() override;
  bool Open(const SharedState& settings) override;
  void Close() override;
  bool IsOpen() const override { return server_.isListening(); }
  QStringList Write(const QString& commandText, const QString& portName) override;
  void SetExpectedLength(int bytes) override { expected_ = bytes; }
  QString Name() const override { return QStringLiteral("TCP"); }

 signals:
  // A peer other than the modem host tried to connect (told once per address and open).
  void refused(const QString& address);

 private:
  struct Client {
    QTcpSocket* socket;
    std::unique_ptr<TcpFrameReader> reader;
  };
  void onNewConnection();
  void drop(QTcpSocket* socket);
  QTcpServer server_;
  std::vector<Client> clients_;
  QHostAddress host_;
  QSet<QString> refused_;
  int expected_ = 20;
};

}  // namespace qzm
