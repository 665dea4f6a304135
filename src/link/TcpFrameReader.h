#pragma once
// Framing of TCP answers. Every answer starts with the network prefix and its command code, and
// the code gives its length; so each answer is read whole, whatever command is in flight when
// it comes (a late answer to an earlier command is one frame of its own, set aside by the
// link). Bytes whose code is no command code are read with the expected answer length of the
// command in flight. A complete frame with a byte above 0x20 is handed over (replacing the
// previous one). A frame of blanks and control bytes only ends the TCP client's reader, as a
// modem that has gone quiet sends nothing useful after it; the server's readers drop it and
// read on, and count such frames so that a connection that keeps sending them can be closed.
// Everything runs in the main thread.

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

namespace qzm {

class TcpFrameReader {
 public:
  using LengthSource = std::function<int()>;
  enum class OnBlankFrame { End, Drop };
  explicit TcpFrameReader(LengthSource expectedLength, OnBlankFrame onBlank = OnBlankFrame::End)
      : expectedLength_(std::move(expectedLength)), onBlank_(onBlank) {}

  // Bytes read from the connection. Returns the frames completed by them, in order (blank
  // frames left out); the last of them is also the one handed over.
  QList<QByteArray> Feed(const QByteArray& bytes);
  // Takes the handed-over frame if it holds a byte above 0x20.
  std::optional<QByteArray> Take();
  bool Ended() const { return ended_; }
  // Length of the read in progress; 0 while its code has not arrived.
  int ReadLength() const { return readLength_; }
  // Blank frames read since the last frame that was handed over.
  int BlankRun() const { return blankRun_; }

  // True when any byte is above 0x20.
  static bool HasPrintable(const QByteArray& bytes);

 private:
  int lengthOf(const QByteArray& head) const;
  LengthSource expectedLength_;
  OnBlankFrame onBlank_;
  int blankRun_ = 0;
  int readLength_ = 0;
  QByteArray partial_;
  bool ended_ = false;
  QByteArray handOver_;
};

}  // namespace qzm
