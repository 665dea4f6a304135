#pragma once
// Exact-length framing of TCP answers: a read takes the expected answer length of the command
// in flight when its first byte arrives, so each answer is read with the length of the command
// it answers. A complete frame with a byte above 0x20 is handed over (replacing the previous
// one); a frame of blanks and control bytes only ends the reader, as a modem that has gone
// quiet sends nothing useful after it. Everything runs in the main thread.

#include <QByteArray>

#include <functional>
#include <optional>

namespace qzm {

class TcpFrameReader {
 public:
  using LengthSource = std::function<int()>;
  explicit TcpFrameReader(LengthSource expectedLength)
      : expectedLength_(std::move(expectedLength)) {}

  // Bytes read from the connection. Returns true when at least one frame was handed over.
  bool Feed(const QByteArray& bytes);
  // Takes the handed-over frame if it holds a byte above 0x20, and discards the partial input
  // of the read in progress.
  std::optional<QByteArray> Take();
  bool Ended() const { return ended_; }
  int ReadLength() const { return readLength_; }

  // True when any byte is above 0x20.
  static bool HasPrintable(const QByteArray& bytes);

 private:
  int nextLength() const { return std::max(1, expectedLength_()); }
  LengthSource expectedLength_;
  int readLength_ = 0;  // length of the read in progress; 0: none started
  QByteArray partial_;
  bool ended_ = false;
  QByteArray handOver_;
};

}  // namespace qzm
