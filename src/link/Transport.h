#pragma once
// One link to the modem: open with its own settings, close, write a request frame, and hand
// over received bytes. One class per transport.

#include "TransportSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qzm {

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
  // Writes one request frame (without the network prefix, which the network transports add);
  // returns the debug-log lines of this send.
  virtual QStringList Write(const QByteArray& frame) = 0;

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
