#pragma once
// One link to the modem: open with its own settings, close, write a request frame, and hand
// over received bytes. One class per transport.

#include "TransportSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace qzm {

// What one send put on the line, for the communication display: the transport's tag, the bytes
// as they went out and how many times (the TCP server writes to each of its clients). The
// display makes its hex text only while it is shown.
struct Written {
  QString tag;  // "[UDP]", "[COM3]", ...
  QByteArray bytes;
  int copies = 1;
};

class Transport : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~Transport() override = default;

  // False: the transport cannot be opened. True: it is open, or (IsOpen() still false) the
  // open goes on without blocking and ends in opened() or openFailed().
  virtual bool Open(const TransportSettings& settings) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Writes one request frame (without the network prefix, which the network transports add).
  virtual Written Write(const QByteArray& frame) = 0;

 signals:
  // One answer candidate: a serial chunk, a datagram, or a frame of a TCP-server client.
  void received(const QByteArray& bytes);
  // Bytes that cannot belong to the answer in flight: shown in the debug log, never judged.
  void discarded(const QByteArray& bytes);
  // The end of an open that went on after Open returned.
  void opened();
  void openFailed();
};

}  // namespace qzm
