// The connection's phases as a table: every event from every phase on each transport, and
// where it leads. A row names only what changes; every other pair leaves the phase as it is.

#include "link/LinkPhase.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace qzm;

namespace {

using P = LinkPhase;
using E = LinkEvent;
using K = TransportKind;

constexpr K kAll[] = {K::Serial, K::Udp, K::TcpClient, K::TcpServer};
constexpr P kPhases[] = {P::Idle,     P::Opening, P::Testing,  P::Connected,
                         P::Checking, P::Lost,    P::Retrying, P::Searching};
constexpr E kEvents[] = {E::Connect,    E::Opened,   E::OpenFailed, E::TestPassed,
                         E::TestFailed, E::Silence,  E::Closed,     E::GaveUp,
                         E::Found,      E::NotFound, E::Disconnect};

struct Row {
  P from;
  E event;
  P to;
  // Transports the row holds on (empty: all of them).
  std::vector<K> only = {};
};

// The transitions that change the phase; everything else stays where it is.
const std::vector<Row> kTable = {
    {P::Idle, E::Connect, P::Opening},
    {P::Retrying, E::Connect, P::Opening},
    {P::Opening, E::Opened, P::Testing},
    {P::Opening, E::OpenFailed, P::Retrying},
    {P::Testing, E::TestPassed, P::Connected},
    {P::Testing, E::TestFailed, P::Retrying},
    // Requests in a row without an answer: the modem itself is asked.
    {P::Connected, E::Silence, P::Checking},
    {P::Checking, E::TestPassed, P::Connected},
    {P::Checking, E::TestFailed, P::Lost},
    // A closed connection is a lost modem at once, on the TCP client.
    {P::Connected, E::Closed, P::Lost, {K::TcpClient}},
    {P::Checking, E::Closed, P::Lost, {K::TcpClient}},
    // Back: the TCP client when it has reconnected, the others when the modem answers.
    {P::Lost, E::Opened, P::Connected, {K::TcpClient}},
    {P::Lost, E::TestPassed, P::Connected, {K::Serial, K::Udp, K::TcpServer}},
    {P::Lost, E::GaveUp, P::Searching, {K::TcpClient}},
    {P::Searching, E::Found, P::Opening},
    {P::Searching, E::Connect, P::Opening},
    {P::Searching, E::NotFound, P::Retrying},
};

TEST(LinkPhases, EveryTransitionOnEveryTransport) {
  for (K kind : kAll) {
    for (P from : kPhases) {
      for (E event : kEvents) {
        P expected = event == E::Disconnect ? P::Idle : from;
        for (const Row& r : kTable) {
          const bool applies =
              r.only.empty() || std::find(r.only.begin(), r.only.end(), kind) != r.only.end();
          if (r.from == from && r.event == event && applies) expected = r.to;
        }
        EXPECT_EQ(NextPhase(from, event, kind, true), expected)
            << "transport " << static_cast<int>(kind) << ": " << PhaseName(from).toStdString()
            << " + " << EventName(event).toStdString();
      }
    }
  }
}

// Without a module search (the headless station), a TCP client that gave up tries again like
// any failed connect.
TEST(LinkPhases, GivingUpWithoutASearchRetries) {
  EXPECT_EQ(NextPhase(P::Lost, E::GaveUp, K::TcpClient, false), P::Retrying);
}

TEST(LinkPhases, OnlyConnectedAndCheckingSendCommands) {
  for (P p : kPhases) EXPECT_EQ(IsConnected(p), p == P::Connected || p == P::Checking);
}

}  // namespace
