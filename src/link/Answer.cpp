/*
 * Cuts a received frame into its head fields once; later checks of length and data depend on
 * whether it came over the network.
 */
#include "Answer.h"

#include "FrameCodec.h"

namespace qzm {

Answer Answer::Parse(const QByteArray& frame, bool network) {
  Answer a;
  a.frame_ = frame;
  a.network_ = network;
  a.code_ = FrameCode(frame);
  a.modem_ = HexDigits(frame.mid(1, 4));
  a.inverter_ = HexDigits(frame.mid(5, 2));
  if (frame.size() >= kHead)
    a.row_ = CalibrationRowOfByte(a.code_, static_cast<unsigned char>(frame[kHead - 1]));
  return a;
}

bool Answer::IsHead() const {
  return network_ ? frame_.size() >= kHead : frame_.size() == kHead;
}

bool Answer::Echoes(const QByteArray& request) const {
  return (network_ ? frame_.left(kHead) : frame_) == request;
}

// For n = 4 the serial line needs exactly 12 bytes, the network at least 21 with the data from
// offset 17.
std::optional<QByteArray> Answer::Data(int n) const {
  const int at = network_ ? kHead + kNetSkipped : kHead;
  const bool fits = network_ ? frame_.size() >= at + n : frame_.size() == at + n;
  if (!fits) return std::nullopt;
  return frame_.mid(at, n);
}

}  // namespace qzm
