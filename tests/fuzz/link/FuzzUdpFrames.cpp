// The UDP framing. Property: a datagram is at most one answer candidate, the datagram whole,
// and only one from the modem that is not our own; and what reaches the request in flight is
// exactly what the codec accepts: the datagram without its network prefix when it is a valid
// answer that can answer that request, and nothing otherwise.
#include "fuzz/link/FuzzInput.h"
#include "fuzz/link/FuzzLink.h"
#include "fuzz/support/FuzzCheck.h"
#include "link/SerialFramer.h"
#include "link/UdpTransport.h"

using namespace qzm;
using namespace qzm::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  FuzzLink f(ProtoUdp);
  LinkIo& io = f.link.Io();
  InFlight& flight = f.link.CommandFlight();

  while (!in.Empty()) {
    const Command request = Request(in.Byte());
    const int how = in.Byte();
    QByteArray datagram = in.Piece();
    // Often an answer that repeats the request's head, as the devices' answers do.
    if (how & 4) datagram.prepend(NetFrame(request.Frame()).left(3 + (how >> 3) % 9));
    const QByteArray sent = NetFrame(request.Frame());
    if (how & 8 && how & 16) datagram = sent;  // our own request coming back
    const bool fromModem = !(how & 1), fromOurselves = how & 2;

    flight.Reset();
    io.Send(request, flight);
    const std::optional<QByteArray> answer = UdpAnswer(datagram, fromModem, fromOurselves, sent);
    FUZZ_CHECK(answer.has_value() == (fromModem && !fromOurselves && datagram != sent),
               "a datagram was taken or dropped against the rules");
    if (!answer) continue;
    FUZZ_CHECK(*answer == datagram, "the answer candidate is not the datagram whole");

    io.OnReceived(*answer);
    // What the codec accepts: a valid answer, no longer than a serial chunk (the longest
    // answer the link reads), whose head can answer the request in flight.
    const bool accepted = IsValidAnswer(datagram) && datagram.size() <= SerialFramer::kMaxChunk &&
                          (datagram.size() <= kNetPrefixBytes ||
                           CanStartAnswer(datagram.mid(kNetPrefixBytes), request.Frame()));
    const Answer& slot = flight.state().answer;
    if (accepted) {
      FUZZ_CHECK(slot.Bytes() == datagram.mid(kNetPrefixBytes),
                 "the request in flight did not get the datagram the codec accepts");
    } else {
      FUZZ_CHECK(slot.isEmpty(), "the request in flight got a datagram the codec refuses");
    }
  }
  return 0;
}
