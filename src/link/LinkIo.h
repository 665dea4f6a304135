#pragma once
// The main-thread side of the transports: sending a command on the active transport and
// handing received bytes, as an answer, to the in-flight request that sent it.

#include "Command.h"
#include "LinkContext.h"

namespace qzm {

class InFlight;
class TcpClientTransport;

class LinkIo {
 public:
  // tcpClient: the transport whose reader hands answers over at the ticks (none in tests).
  explicit LinkIo(LinkContext& ctx, TcpClientTransport* tcpClient = nullptr)
      : ctx_(ctx), tcpClient_(tcpClient) {}

  // Sends one request of `flight` on the active transport: what arrives from now on is
  // handed to `flight`, cut to the request's answer length where the TCP client reads frames.
  void Send(const Command& command, InFlight& flight);
  // Sends a frame the operator typed, bypassing the queues: what arrives goes on to the
  // request in flight, as any stray answer does.
  void SendRaw(const Command& command);
  // Requests sent since the modem last sent anything at all (raw frames not counted).
  int SilentSends() const { return silentSends_; }
  // The last frame sent.
  const Command& Sent() const { return sent_; }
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
  void write(const Command& command);
  LinkContext& ctx_;
  TcpClientTransport* tcpClient_;
  Command sent_;                // the last frame sent (without the network prefix)
  InFlight* flight_ = nullptr;  // where answers go
  int silentSends_ = 0;
};

}  // namespace qzm
