#pragma once
// The serial framing without its clock: which received bytes make the chunk that is one answer
// candidate, which are set aside, and what the transport waits for next. SerialTransport owns
// the timers (the pause that ends a chunk, the two character times after a complete answer);
// the framer only says which of them runs, so the same bytes give the same chunk however the
// port happens to split them into reads.

#include <QByteArray>

namespace qzm {

class SerialFramer {
 public:
  static constexpr int kMaxChunk = 4096;

  // What the transport waits for after a read.
  enum class Next {
    Nothing,  // no chunk begun: no timer runs
    Settle,   // the whole answer is here: it is handed over unless another byte follows at once
    Pause,    // more may come: a pause ends the chunk
    EndNow,   // the chunk is as long as it may get: hand it over now
  };
  struct Fed {
    QByteArray stray;  // leading bytes that cannot start the answer in flight, set aside
    Next next = Next::Nothing;
  };

  // The frame in flight (empty: none, any bytes can start an answer).
  void SetRequest(const QByteArray& request);
  // Bytes read from the line.
  Fed Feed(const QByteArray& bytes);
  // The chunk so far, which ends now (empty when none was begun).
  QByteArray Take();
  void Clear();
  int Expected() const { return expected_; }

 private:
  QByteArray dropStray();
  QByteArray chunk_;
  QByteArray request_;  // the frame in flight
  int expected_ = 0;    // bytes of its answer
};

}  // namespace qzm
