// The serial framing. Property: for each request and the bytes that follow it without a pause,
// the bytes set aside and the chunk handed over are the same however the port splits them
// into reads; together they are exactly the bytes received (nothing lost, nothing made up);
// the chunk can start the answer in flight; and the framer waits for the settle time exactly
// when the chunk is as long as that answer.
#include "fuzz/link/FuzzInput.h"
#include "fuzz/link/FuzzRequests.h"
#include "fuzz/support/FuzzCheck.h"
#include "link/SerialFramer.h"

using namespace qzm;
using namespace qzm::fuzz;

namespace {

struct Chunked {
  QByteArray stray;  // everything set aside, in order
  QByteArray chunk;  // what the pause after the bytes hands over
  SerialFramer::Next next = SerialFramer::Next::Nothing;  // after the last read
};

// One request's bytes through `framer`: a chunk that reaches its longest is handed over at
// once, as the transport does; the rest is handed over by the pause that follows.
Chunked Hear(SerialFramer& framer, const QList<QByteArray>& reads) {
  Chunked h;
  for (const QByteArray& bytes : reads) {
    const SerialFramer::Fed fed = framer.Feed(bytes);
    h.stray += fed.stray;
    h.next = fed.next;
    if (fed.next == SerialFramer::Next::EndNow) h.chunk += framer.Take();
  }
  h.chunk += framer.Take();
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  SerialFramer whole, split;
  while (!in.Empty()) {
    const Command request = Request(in.Byte());
    const int seed = in.Byte();
    const QByteArray bytes = in.Piece();
    whole.SetRequest(request.Frame());
    split.SetRequest(request.Frame());

    const Chunked a = Hear(whole, {bytes});
    const Chunked b = Hear(split, SplitReads(bytes, seed));
    FUZZ_CHECK(a.stray == b.stray, "split reads set other bytes aside");
    FUZZ_CHECK(a.chunk == b.chunk, "split reads give another chunk");
    FUZZ_CHECK(a.stray + a.chunk == bytes, "the bytes set aside and the chunk are not what came");
    FUZZ_CHECK(CanStartAnswer(a.chunk, request.Frame()),
               "the chunk cannot start the answer in flight");
    FUZZ_CHECK((a.next == SerialFramer::Next::Settle) ==
                   (!a.chunk.isEmpty() && a.chunk.size() == whole.Expected()),
               "the settle wait does not match a complete answer");
    FUZZ_CHECK(a.chunk.isEmpty() == (a.next == SerialFramer::Next::Nothing),
               "a wait without a chunk, or a chunk without one");
  }
  return 0;
}
