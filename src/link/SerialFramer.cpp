#include "SerialFramer.h"

#include "FrameCodec.h"

namespace qzm {

void SerialFramer::SetRequest(const QByteArray& request) {
  request_ = request;
  expected_ = request.isEmpty() ? 0 : SerialAnswerLength(static_cast<unsigned char>(request[0]));
}

SerialFramer::Fed SerialFramer::Feed(const QByteArray& bytes) {
  Fed fed;
  chunk_.append(bytes);
  fed.stray = dropStray();
  if (chunk_.isEmpty())
    fed.next = Next::Nothing;
  else if (chunk_.size() >= kMaxChunk)
    fed.next = Next::EndNow;
  else if (chunk_.size() == expected_)
    fed.next = Next::Settle;
  else
    fed.next = Next::Pause;
  return fed;
}

// Leading bytes that cannot start the answer in flight are set aside, up to the next byte
// that can (a code byte with matching fields, as far as they have arrived).
QByteArray SerialFramer::dropStray() {
  int from = 0;
  while (from < chunk_.size() && !CanStartAnswer(chunk_.mid(from), request_)) ++from;
  if (from == 0) return {};
  const QByteArray stray = chunk_.left(from);
  chunk_.remove(0, from);
  return stray;
}

QByteArray SerialFramer::Take() {
  QByteArray chunk;
  chunk.swap(chunk_);
  return chunk;
}

void SerialFramer::Clear() {
  chunk_.clear();
  request_.clear();
  expected_ = 0;
}

}  // namespace qzm
