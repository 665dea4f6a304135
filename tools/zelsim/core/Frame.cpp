/*
 * Converts the shared 8-byte head between raw bytes and fields, high byte first, and cuts a byte
 * stream into fixed-size frames, keeping the incomplete rest in pending_ between calls.
 */
#include "Frame.h"

#include <QList>
#include <QStringList>

namespace zelsim {

QString CommandText(const QByteArray& bytes) {
  QStringList parts;
  parts.reserve(bytes.size());
  for (char c : bytes) {
    parts << QStringLiteral("%1")
                 .arg(static_cast<std::uint8_t>(c), 2, 16, QLatin1Char('0'))
                 .toUpper();
  }
  return parts.join(QLatin1Char(' '));
}

// Needs at least eight bytes, as nothing here checks the size. Bytes 12 34 56 78 at positions 1 to
// 4 give modem 0x12345678.
FrameHead FrameHead::Parse(const QByteArray& b) {
  auto at = [&b](int i) { return static_cast<std::uint8_t>(b.at(i)); };
  FrameHead h;
  h.code = at(0);
  h.modem = (std::uint32_t(at(1)) << 24) | (std::uint32_t(at(2)) << 16) |
            (std::uint32_t(at(3)) << 8) | at(4);
  h.inverter = static_cast<std::uint16_t>((at(5) << 8) | at(6));
  h.trailer = at(7);
  return h;
}

QByteArray FrameHead::Bytes() const {
  QByteArray b(8, '\0');
  b[0] = char(code);
  b[1] = char(modem >> 24);
  b[2] = char(modem >> 16);
  b[3] = char(modem >> 8);
  b[4] = char(modem);
  b[5] = char(inverter >> 8);
  b[6] = char(inverter);
  b[7] = char(trailer);
  return b;
}

QList<QByteArray> FrameAssembler::Feed(const QByteArray& bytes) {
  pending_ += bytes;
  QList<QByteArray> frames;
  // One call may complete no frame or several: at size 8, 5 pending bytes plus 12 new ones give
  // two frames and leave 1.
  while (pending_.size() >= frameSize_) {
    frames << pending_.left(frameSize_);
    pending_.remove(0, frameSize_);
  }
  return frames;
}

QByteArray FrameAssembler::TakePending() {
  QByteArray rest = pending_;
  pending_.clear();
  return rest;
}

}  // namespace zelsim
