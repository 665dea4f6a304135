#include "SerialTransport.h"

#include <algorithm>

namespace qzm {

SerialTransport::SerialTransport(QObject* parent) : Transport(parent) {
  pause_.setSingleShot(true);
  // A coarse timer fires up to 5% early or late: a chunk could end at a pause shorter than the
  // rule's 100 ms.
  pause_.setTimerType(Qt::PreciseTimer);
  pause_.setInterval(kChunkPauseMs);
  connect(&pause_, &QTimer::timeout, this, &SerialTransport::endChunk);
  settle_.setSingleShot(true);
  settle_.setTimerType(Qt::PreciseTimer);
  settle_.setInterval(2);
  connect(&settle_, &QTimer::timeout, this, &SerialTransport::endChunk);
  connect(&port_, &QSerialPort::readyRead, this, &SerialTransport::onReadyRead);
}

bool SerialTransport::Open(const TransportSettings& settings) {
  Close();
  portName_ = settings.modemPort;
  port_.setPortName(portName_);
  const int baud = settings.baudRate > 0 ? settings.baudRate : 9600;
  port_.setBaudRate(baud);
  // A character is 10 bits on the line (start, 8 data, stop).
  settle_.setInterval(std::max(1, (2 * 10 * 1000 + baud / 2) / baud));
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  port_.setReadBufferSize(kMaxChunk);
  if (!port_.open(QIODevice::ReadWrite)) return false;
  // Some adapters and pseudo terminals have no modem lines; the link works without them.
  port_.setDataTerminalReady(true);
  port_.setRequestToSend(true);
  port_.clearError();
  return true;
}

void SerialTransport::Close() {
  pause_.stop();
  settle_.stop();
  framer_.Clear();
  if (port_.isOpen()) port_.close();
}

Written SerialTransport::Write(const QByteArray& frame) {
  SetRequest(frame);
  if (port_.isOpen()) port_.write(frame);
  return {QLatin1Char('[') + portName_ + QLatin1Char(']'), frame};
}

void SerialTransport::onReadyRead() {
  Feed(port_.readAll());
}

void SerialTransport::Feed(const QByteArray& bytes) {
  const SerialFramer::Fed fed = framer_.Feed(bytes);
  if (!fed.stray.isEmpty()) emit discarded(fed.stray);
  switch (fed.next) {
    case SerialFramer::Next::Nothing:
      pause_.stop();
      settle_.stop();
      return;
    case SerialFramer::Next::EndNow:
      endChunk();
      return;
    case SerialFramer::Next::Settle:
      pause_.stop();
      settle_.start();
      return;
    case SerialFramer::Next::Pause:
      settle_.stop();
      pause_.start();
      return;
  }
}

void SerialTransport::endChunk() {
  pause_.stop();
  settle_.stop();
  const QByteArray chunk = framer_.Take();
  if (!chunk.isEmpty()) emit received(chunk);
}

}  // namespace qzm
