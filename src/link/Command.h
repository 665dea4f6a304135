#pragma once
// One command of the station as it goes on the wire: the bytes of its frame (network prefix
// left out), built once by the request builders of FrameCodec. The queues, the executor and the
// response handling work on these bytes; hex text is made only where a person reads it (the
// communication display, the command stack, the log lines).
//
// A request frame is code, modem ID (4 bytes), inverter ID (2 bytes) and a last byte (the
// trailer, or the percentage of a power limit).

#include <QByteArray>
#include <QString>

#include <utility>

namespace qzm {

class Command {
 public:
  Command() = default;
  explicit Command(QByteArray frame) : frame_(std::move(frame)) {}

  bool isEmpty() const { return frame_.isEmpty(); }
  const QByteArray& Frame() const { return frame_; }
  // The first byte, -1 for no bytes.
  int Code() const { return frame_.isEmpty() ? -1 : static_cast<unsigned char>(frame_[0]); }
  // Byte `index` (0-based), 0 beyond the frame.
  int Byte(int index) const {
    return index < frame_.size() ? static_cast<unsigned char>(frame_[index]) : 0;
  }
  // Bytes of the answer (network prefix included), by code.
  int AnswerLength() const;
  // Hex digits of the modem field (bytes 1-4) and of the inverter field (bytes 5-6).
  QString Modem() const;
  QString Inverter() const;
  // The two hex digits of the code, as the control panel's lines begin.
  QString CodeText() const;
  // "F2 12 34 56 78 1A 2B 65": for people to read.
  QString Text() const;

  friend bool operator==(const Command& a, const Command& b) { return a.frame_ == b.frame_; }

 private:
  QByteArray frame_;
};

}  // namespace qzm
