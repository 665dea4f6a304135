/*
 * Cuts a TCP byte stream into frames. Bytes gather in partial_, the byte at index 3 fixes the
 * length, and whole frames are cut off until too few bytes are left; the state carries over, so a
 * frame may arrive in pieces.
 */
#include "TcpFrameReader.h"

#include "FrameCodec.h"

#include <algorithm>

namespace qzm {

namespace {
constexpr int kCodeAt = 3;  // after the network prefix
}  // namespace

bool TcpFrameReader::HasPrintable(const QByteArray& bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) > 0x20) return true;
  return false;
}

int TcpFrameReader::lengthOf(const QByteArray& head) const {
  const int code = static_cast<unsigned char>(head[kCodeAt]);
  if (IsCommandCode(code)) return ExpectedAnswerLength(code);
  // At least 1: a length of 0 would cut empty frames without shortening partial_, and with Drop
  // the loop in Feed would not end.
  return std::max(1, expectedLength_());
}

QList<QByteArray> TcpFrameReader::Feed(const QByteArray& bytes) {
  QList<QByteArray> frames;
  if (ended_) return frames;
  partial_.append(bytes);
  while (!partial_.isEmpty()) {
    if (readLength_ == 0) {
      // Four bytes must be there before lengthOf may index the code.
      if (partial_.size() <= kCodeAt) break;
      readLength_ = lengthOf(partial_);
    }
    if (partial_.size() < readLength_) break;
    const QByteArray frame = partial_.left(readLength_);
    partial_.remove(0, readLength_);
    readLength_ = 0;
    if (!HasPrintable(frame)) {
      ++blankRun_;
      if (onBlank_ == OnBlankFrame::End) {
        ended_ = true;
        partial_.clear();
        break;
      }
      continue;
    }
    blankRun_ = 0;
    handOver_ = frame;
    frames << frame;
  }
  return frames;
}

std::optional<QByteArray> TcpFrameReader::Take() {
  if (!HasPrintable(handOver_)) return std::nullopt;
  QByteArray frame;
  frame.swap(handOver_);
  return frame;
}

}  // namespace qzm
