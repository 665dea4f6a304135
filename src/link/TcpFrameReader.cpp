#include "TcpFrameReader.h"

namespace qzm {

bool TcpFrameReader::HasPrintable(const QByteArray& bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) > 0x20) return true;
  return false;
}

bool TcpFrameReader::Feed(const QByteArray& bytes) {
  if (ended_) return false;
  partial_.append(bytes);
  bool handed = false;
  if (readLength_ == 0 && !partial_.isEmpty()) readLength_ = nextLength();
  while (readLength_ > 0 && partial_.size() >= readLength_) {
    const QByteArray frame = partial_.left(readLength_);
    partial_.remove(0, readLength_);
    if (!HasPrintable(frame)) {
      ended_ = true;
      partial_.clear();
      return handed;
    }
    handOver_ = frame;
    handed = true;
    // The next read starts with its first byte, with the length of the command sent last.
    readLength_ = partial_.isEmpty() ? 0 : nextLength();
  }
  return handed;
}

std::optional<QByteArray> TcpFrameReader::Take() {
  if (!HasPrintable(handOver_)) return std::nullopt;
  QByteArray frame;
  frame.swap(handOver_);
  partial_.clear();
  readLength_ = 0;
  return frame;
}

}  // namespace qzm
