#pragma once
// The main-thread side of the transports: sending a command text on the active transport and
// turning received bytes into the answer slot.

#include "LinkContext.h"

namespace qzm {

class TcpClientTransport;

class LinkIo {
 public:
  // tcpClient: the transport whose reader hands answers over at the ticks (none in tests).
  explicit LinkIo(LinkContext& ctx, TcpClientTransport* tcpClient = nullptr)
      : ctx_(ctx), tcpClient_(tcpClient) {}

  // Sends one frame on the active transport and remembers its expected answer length.
  void SendCommand(const QString& commandText);
  // One answer candidate as received (network prefix included).
  void OnReceived(const QByteArray& bytes);
  // Bytes a transport set aside: only shown.
  void OnDiscarded(const QByteArray& bytes);
  // Collects the frame the TCP-client reader handed over; nothing on other transports.
  void FetchTcpAnswer();

 private:
  void accept(const QByteArray& bytes, bool shortenedTcp);
  // A network frame whose head cannot be the answer to the request in flight.
  bool stray(const QByteArray& frame) const;
  LinkContext& ctx_;
  TcpClientTransport* tcpClient_;
  QByteArray lastRequest_;  // the request in flight, as sent (without the network prefix)
};

}  // namespace qzm
