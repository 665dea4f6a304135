#pragma once
// The serial link: 8 data bits, no parity, 1 stop bit, DTR and RTS on, no flow control.
// Received bytes form one answer when the answer to the command in flight is complete (its
// expected length, starting like that answer) and no further byte follows within two
// character times, or else when a pause of more than 100 ms ends the chunk; a byte too many
// thus makes a longer chunk, whichever way the bytes are read. Bytes that cannot start that answer
// (the rest of an answer split by a long pause, line noise) are set aside without counting as an
// answer, so they shift no later answer.

#include "SerialFramer.h"
#include "Transport.h"

#include <QSerialPort>
#include <QTimer>

namespace qzm {

class SerialTransport : public Transport {
  Q_OBJECT
 public:
  static constexpr int kChunkPauseMs = 100;
  static constexpr int kMaxChunk = SerialFramer::kMaxChunk;

  explicit SerialTransport(QObject* parent = nullptr);
  bool Open(const TransportSettings& settings) override;
  void Close() override;
  bool IsOpen() const override { return port_.isOpen(); }
  Written Write(const QByteArray& frame) override;

  // Received bytes, as the port hands them over.
  void Feed(const QByteArray& bytes);
  void SetRequest(const QByteArray& request) { framer_.SetRequest(request); }

 private:
  void onReadyRead();
  void endChunk();
  QSerialPort port_;
  QString portName_;  // as the settings name it (the debug-log lines show it so)
  QTimer pause_;
  QTimer settle_;  // two character times after an answer's last byte
  SerialFramer framer_;
};

}  // namespace qzm
