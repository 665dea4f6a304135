#include "LinkPhase.h"

#include <algorithm>

namespace qzm {

TransportKind KindOf(int protocol) {
  return static_cast<TransportKind>(std::clamp(protocol, 0, 3));
}

LinkPhase NextPhase(LinkPhase from, LinkEvent event, TransportKind kind, bool canSearch) {
  using P = LinkPhase;
  using E = LinkEvent;
  if (event == E::Disconnect) return P::Idle;
  switch (from) {
    case P::Idle:
    case P::Retrying:
      return event == E::Connect ? P::Opening : from;
    case P::Searching:
      if (event == E::Found || event == E::Connect) return P::Opening;
      return event == E::NotFound ? P::Retrying : from;
    case P::Opening:
      if (event == E::Opened) return P::Testing;
      return event == E::OpenFailed ? P::Retrying : from;
    case P::Testing:
      if (event == E::TestPassed) return P::Connected;
      return event == E::TestFailed ? P::Retrying : from;
    case P::Connected:
      if (event == E::Silence) return P::Checking;
      return event == E::Closed && kind == TransportKind::TcpClient ? P::Lost : from;
    case P::Checking:
      if (event == E::TestPassed) return P::Connected;
      if (event == E::TestFailed) return P::Lost;
      return event == E::Closed && kind == TransportKind::TcpClient ? P::Lost : from;
    case P::Lost:
      // The TCP client is back when its connection is; the others when the modem answers.
      if (kind == TransportKind::TcpClient) {
        if (event == E::Opened) return P::Connected;
        if (event == E::GaveUp) return canSearch ? P::Searching : P::Retrying;
        return from;
      }
      return event == E::TestPassed ? P::Connected : from;
  }
  return from;
}

QString PhaseName(LinkPhase phase) {
  static const char* const kNames[] = {"Idle",     "Opening", "Testing",  "Connected",
                                       "Checking", "Lost",    "Retrying", "Searching"};
  return QString::fromLatin1(kNames[static_cast<int>(phase)]);
}

QString EventName(LinkEvent event) {
  static const char* const kNames[] = {"Connect",    "Opened",   "OpenFailed", "TestPassed",
                                       "TestFailed", "Silence",  "Closed",     "GaveUp",
                                       "Found",      "NotFound", "Disconnect"};
  return QString::fromLatin1(kNames[static_cast<int>(event)]);
}

}  // namespace qzm
