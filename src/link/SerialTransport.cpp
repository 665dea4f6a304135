#include "SerialTransport.h"

#include "FrameCodec.h"

#include <algorithm>

namespace qzm {

SerialTransport::SerialTransport(QObject* parent) : Transport(parent) {
  pause_.setSingleShot(true);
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
  chunk_.clear();
  request_.clear();
  expected_ = 0;
  if (port_.isOpen()) port_.close();
}

Written SerialTransport::Write(const QByteArray& frame) {
  SetRequest(frame);
  if (port_.isOpen()) port_.write(frame);
  return {QLatin1Char('[') + portName_ + QLatin1Char(']'), frame};
}

void SerialTransport::SetRequest(const QByteArray& request) {
  request_ = request;
  expected_ = request.isEmpty() ? 0 : SerialAnswerLength(static_cast<unsigned char>(request[0]));
}

void SerialTransport::onReadyRead() {
  Feed(port_.readAll());
}

void SerialTransport::Feed(const QByteArray& bytes) {
  chunk_.append(bytes);
  dropStray();
  if (chunk_.isEmpty()) {
    pause_.stop();
    settle_.stop();
    return;
  }
  if (chunk_.size() >= kMaxChunk) {
    endChunk();
    return;
  }
  // The whole answer is here: it is handed over unless another byte follows at once.
  if (chunk_.size() == expected_) {
    pause_.stop();
    settle_.start();
    return;
  }
  settle_.stop();
  pause_.start();
}

// Leading bytes that cannot start the answer in flight are set aside, up to the next byte
// that can (a code byte with matching fields, as far as they have arrived).
void SerialTransport::dropStray() {
  int from = 0;
  while (from < chunk_.size() && !CanStartAnswer(chunk_.mid(from), request_)) ++from;
  if (from == 0) return;
  const QByteArray stray = chunk_.left(from);
  chunk_.remove(0, from);
  emit discarded(stray);
}

void SerialTransport::endChunk() {
  pause_.stop();
  settle_.stop();
  if (chunk_.isEmpty()) return;
  QByteArray chunk;
  chunk.swap(chunk_);
  emit received(chunk);
}

}  // namespace qzm
