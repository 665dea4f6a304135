#include "TcpFrameReader.h"

#include <QMutexLocker>

namespace qzm {

TcpFrameReader::TcpFrameReader(LengthSource expectedLength, Start start)
    : expectedLength_(std::move(expectedLength)), start_(start) {
  if (start_ == Start::Eager) readLength_ = nextLength();
}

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
    {
      QMutexLocker locker(&lock_);
      handOver_ = frame;
    }
    handed = true;
    // The next read starts now (or with its first byte), with the length of the command
    // sent last.
    readLength_ = start_ == Start::Eager || !partial_.isEmpty() ? nextLength() : 0;
  }
  return handed;
}

std::optional<QByteArray> TcpFrameReader::Take() {
  QByteArray frame;
  {
    QMutexLocker locker(&lock_);
    if (!HasPrintable(handOver_)) return std::nullopt;
    frame.swap(handOver_);
  }
  partial_.clear();
  if (start_ == Start::Lazy) readLength_ = 0;
  return frame;
}

}  // namespace qzm
