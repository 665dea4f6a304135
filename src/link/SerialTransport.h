#pragma once
// The serial link: 8 data bits, no parity, 1 stop bit, DTR and RTS on, no flow control.
// A pause of more than 100 ms between received bytes ends a chunk; each chunk is one answer.

#include "Transport.h"

#include <QSerialPort>
#include <QTimer>

namespace qzm {

class SerialTransport : public Transport {
  Q_OBJECT
 public:
  static constexpr int kChunkPauseMs = 100;
  static constexpr int kMaxChunk = 4096;

  explicit SerialTransport(QObject* parent = nullptr);
  bool Open(const SharedState& settings) override;
  void Close() override;
  bool IsOpen() const override { return port_.isOpen(); }
  QStringList Write(const QString& commandText, const QString& portName) override;
  QString Name() const override { return port_.portName(); }

 private:
  void onReadyRead();
  void endChunk();
  QSerialPort port_;
  QTimer pause_;
  QByteArray chunk_;
};

}  // namespace qzm
