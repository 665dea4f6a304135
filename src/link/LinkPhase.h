#pragma once
// The connection's lifecycle as one state machine: which phase the link is in, what can happen
// to it, and where each event leads on each transport. The table is pure; ConnectionLifecycle
// performs what entering a phase means.

#include <QString>

namespace qzm {

enum class LinkPhase {
  Idle,       // no link wanted: never connected, or disconnected by the operator or the exit
  Opening,    // the transport is being opened (the TCP client's connect, the server's settle)
  Testing,    // the connection test (F8) runs
  Connected,  // the test passed and the modem answers: polls, patrol and commands run
  Checking,   // requests in a row got no answer at all: the F8 test asks the modem itself
  Lost,       // the modem stopped answering (or the TCP connection closed): tried again
  Retrying,   // a connect failed: tried again after a pause, for as long as it is wanted
  Searching,  // the TCP client gave up reconnecting: the Wi-Fi module is searched for
};

enum class LinkEvent {
  Connect,     // a connect is asked for (operator, start-up, settings save, retry)
  Opened,      // the transport is open (the TCP client reconnected)
  OpenFailed,  // the transport could not be opened
  TestPassed,  // the modem answered the F8 test
  TestFailed,  // no answer to the F8 test after all tries
  Silence,     // requests in a row got no answer at all
  Closed,      // the TCP client's connection closed
  GaveUp,      // the TCP client's reconnects are exhausted
  Found,       // the module search found the module
  NotFound,    // the module search found nothing after its rounds
  Disconnect,  // the operator's or the exit's disconnect
};

enum class TransportKind { Serial, Udp, TcpClient, TcpServer };

TransportKind KindOf(int protocol);

// Where `event` leads from `from` on this transport; `from` itself when the event changes
// nothing there (an event that does not apply is ignored). `canSearch`: a module search is
// available when the TCP client gives up.
LinkPhase NextPhase(LinkPhase from, LinkEvent event, TransportKind kind, bool canSearch);

// The phase's name, for log lines and test output.
QString PhaseName(LinkPhase phase);
QString EventName(LinkEvent event);

// The phases in which the modem answers: commands may be sent.
inline bool IsConnected(LinkPhase phase) {
  return phase == LinkPhase::Connected || phase == LinkPhase::Checking;
}

}  // namespace qzm
