#pragma once
// One link to the modem: open, close, write a command text, and hand over received data.
// One class per transport; the connection settings come from the shared state.

#include "core/SharedState.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace qzm {

class Transport : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~Transport() override = default;

  virtual bool Open(const SharedState& settings) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Writes one command text; returns the debug-log lines of this send.
  virtual QStringList Write(const QString& commandText, const QString& portName) = 0;
  // Expected answer length of the command just sent (framing of the readers).
  virtual void SetExpectedLength(int /*bytes*/) {}
  // TCP client: the frame the reader has handed over, if any (taken and emptied).
  virtual std::optional<QByteArray> TakeHandedOver() { return std::nullopt; }
  // Label of the peer used in the connection-test log lines.
  virtual QString Name() const = 0;

 signals:
  // One answer candidate: a serial chunk, a datagram, or a frame of a TCP-server client.
  void received(const QByteArray& bytes);
  // Bytes that cannot belong to the answer in flight: shown in the debug log, never judged.
  void discarded(const QByteArray& bytes);
  // The TCP-client connection dropped (read or write error, peer closed).
  void connectionLost();
};

}  // namespace qzm
