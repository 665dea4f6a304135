#pragma once
// Exact-length framing of TCP answers: each read takes exactly the expected answer length that
// was current when the read started. A complete frame with a byte above 0x20 is handed over
// (replacing the previous one) under one lock; a frame of blanks and control bytes only ends
// the reader, as a modem that has gone quiet sends nothing useful after it.

#include <QByteArray>
#include <QMutex>

#include <functional>
#include <optional>

namespace qzm {

class TcpFrameReader {
 public:
  using LengthSource = std::function<int()>;
  // Eager: the next read starts (and takes its length) as soon as the previous one ended, as
  // a blocking reader does. Lazy: a read takes its length when its first byte arrives.
  enum class Start { Eager, Lazy };
  explicit TcpFrameReader(LengthSource expectedLength, Start start = Start::Eager);

  // Bytes read from the connection. Returns true when at least one frame was handed over.
  bool Feed(const QByteArray& bytes);
  // Main-thread half: takes the handed-over frame if it holds a byte above 0x20, and discards
  // the partial input of the read in progress (that read keeps its length).
  std::optional<QByteArray> Take();
  bool Ended() const { return ended_; }
  int ReadLength() const { return readLength_; }

  // True when any byte is above 0x20.
  static bool HasPrintable(const QByteArray& bytes);

 private:
  int nextLength() const { return std::max(1, expectedLength_()); }
  LengthSource expectedLength_;
  Start start_;
  int readLength_ = 0;  // length of the read in progress; 0: none started (lazy)
  QByteArray partial_;
  bool ended_ = false;
  QMutex lock_;
  QByteArray handOver_;
};

}  // namespace qzm
