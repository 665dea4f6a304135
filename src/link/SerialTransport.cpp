#include "SerialTransport.h"

#include "FrameCodec.h"

namespace qzm {

SerialTransport::SerialTransport(QObject* parent) : Transport(parent) {
  pause_.setSingleShot(true);
  pause_.setInterval(kChunkPauseMs);
  connect(&pause_, &QTimer::timeout, this, &SerialTransport::endChunk);
  connect(&port_, &QSerialPort::readyRead, this, &SerialTransport::onReadyRead);
}

bool SerialTransport::Open(const SharedState& settings) {
  Close();
  port_.setPortName(settings.ModemPort);
  port_.setBaudRate(settings.BaudRate > 0 ? settings.BaudRate : 9600);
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
  chunk_.clear();
  if (port_.isOpen()) port_.close();
}

QStringList SerialTransport::Write(const QString& commandText, const QString& portName) {
  if (port_.isOpen()) port_.write(HexTextToBytes(commandText));
  return {QLatin1Char('[') + portName + QStringLiteral("][") + commandText + QStringLiteral("]  ")};
}

void SerialTransport::onReadyRead() {
  chunk_.append(port_.readAll());
  if (chunk_.size() >= kMaxChunk) {
    endChunk();
    return;
  }
  pause_.start();
}

void SerialTransport::endChunk() {
  pause_.stop();
  if (chunk_.isEmpty()) return;
  QByteArray chunk;
  chunk.swap(chunk_);
  emit received(chunk);
}

}  // namespace qzm
