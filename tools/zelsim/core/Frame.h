#pragma once
// Device side of the frame format: the text form used in logs, the network prefix, and the
// cutting of a byte stream into request frames.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace zelsim {

// Every network frame, in both directions, starts with 'Q' 'Z' 0.
inline const QByteArray kNetPrefix = QByteArray("\x51\x5A\x00", 3);
constexpr int kRequestSize = 8;

// Bytes as upper-case two-digit hex separated by single blanks ("F2 12 34").
QString CommandText(const QByteArray& bytes);

// The fixed fields of the 8-byte head that requests and answers share.
struct FrameHead {
  std::uint8_t code = 0;
  std::uint32_t modem = 0;
  std::uint16_t inverter = 0;
  std::uint8_t trailer = 0;

  static FrameHead Parse(const QByteArray& eightBytes);
  QByteArray Bytes() const;
};

// Cuts a byte stream (serial line, TCP) into fixed-size request frames. Bytes that never
// complete a frame are handed out by TakePending so one stray byte cannot shift every later
// frame.
class FrameAssembler {
 public:
  explicit FrameAssembler(int frameSize) : frameSize_(frameSize) {}
  QList<QByteArray> Feed(const QByteArray& bytes);
  QByteArray TakePending();
  bool HasPending() const { return !pending_.isEmpty(); }

 private:
  int frameSize_;
  QByteArray pending_;
};

}  // namespace zelsim
