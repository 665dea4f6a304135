// The TCP frame reader. Property: the same frames come out, the same one is handed over and
// the reader ends (or counts blank frames) the same, whether the byte stream arrives whole,
// in reads cut at points taken from the input or one byte at a time; and every frame is a
// piece of the stream, in order and not overlapping, so nothing is read beyond what was given.
#include "fuzz/link/FuzzInput.h"
#include "fuzz/support/FuzzCheck.h"
#include "link/TcpFrameReader.h"

using namespace qzm;
using namespace qzm::fuzz;

namespace {

struct Outcome {
  QList<QByteArray> frames;
  std::optional<QByteArray> handedOver;
  bool ended = false;
  int blankRun = 0;
  int readLength = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome Read(const QList<QByteArray>& reads, int expected, TcpFrameReader::OnBlankFrame onBlank) {
  TcpFrameReader reader([expected] { return expected; }, onBlank);
  Outcome out;
  for (const QByteArray& bytes : reads) out.frames += reader.Feed(bytes);
  out.handedOver = reader.Take();
  out.ended = reader.Ended();
  out.blankRun = reader.BlankRun();
  out.readLength = reader.ReadLength();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  // The length of the command in flight, for frames whose code is no command code (0 and
  // negative lengths included: the reader must still make progress).
  const int expected = in.Byte() % 48 - 2;
  const int options = in.Byte();
  const auto onBlank =
      options & 1 ? TcpFrameReader::OnBlankFrame::Drop : TcpFrameReader::OnBlankFrame::End;
  const QByteArray stream = in.Rest();

  const Outcome whole = Read({stream}, expected, onBlank);
  QList<QByteArray> bytewise;
  for (char c : stream) bytewise << QByteArray(1, c);
  FUZZ_CHECK(Read(SplitReads(stream, options >> 1), expected, onBlank) == whole,
             "split reads give other frames than the whole stream");
  FUZZ_CHECK(Read(bytewise, expected, onBlank) == whole,
             "byte-by-byte reads give other frames than the whole stream");

  qsizetype at = 0;
  for (const QByteArray& frame : whole.frames) {
    FUZZ_CHECK(!frame.isEmpty() && TcpFrameReader::HasPrintable(frame),
               "an empty or blank frame was handed out");
    const qsizetype found = stream.indexOf(frame, at);
    FUZZ_CHECK(found >= 0, "a frame is no piece of the stream after the previous one");
    at = found + frame.size();
  }
  FUZZ_CHECK(whole.frames.isEmpty() ? !whole.handedOver : whole.handedOver == whole.frames.last(),
             "the frame handed over is not the last one read");
  return 0;
}
