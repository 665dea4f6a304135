#pragma once
// Disconnected -> testing -> connected and back: opening the chosen transport, the F8
// connection test (three attempts), the two ways back to disconnected, the TCP-client
// reconnect procedure, and the menu, lamp and button actions the window calls.

#include "InFlight.h"
#include "LinkContext.h"

#include <QObject>
#include <QTimer>

#include <array>

namespace qzm {

class Executor;
class LinkIo;
class ModuleFinder;
class Patrol;
class Transport;

class ConnectionLifecycle : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTestTimeoutTicks = 300;
  static constexpr int kTestTries = 3;
  static constexpr int kMaxReconnects = 999;        // failed attempts before giving up
  static constexpr int kReconnectTimeoutMs = 2000;  // connect time-out of each attempt

  ConnectionLifecycle(LinkContext& ctx, LinkIo& io, Executor& executor, Patrol& patrol,
                      std::array<Transport*, 4> transports, ModuleFinder* finder);
  // The transport opened for this protocol from now on.
  void SetTransport(int protocol, Transport* t);

  void ConnectAndTest();
  void TestTick();  // one tick of the connection-test timer
  void ConnectAndTestFailed();
  // The operator's (or the exit's) disconnect: the link is no longer wanted.
  void DisConnect();
  void StopSending();
  // While a connection is wanted (asked for and not ended by the operator), a failed open or
  // test is retried after this pause; the station then connects by itself once the modem is
  // back. Each attempt writes its own few status lines.
  bool RetryPending() const { return retryTimer_.isActive(); }
  // The operator gives up on the connection: no further attempts (the Disconnect entry does
  // this while not connected; so does the initialisation).
  void StopRetrying();

  // The TCP-client connection dropped: starts the reconnect procedure when it applies.
  void OnConnectionLost();
  // One attempt of the reconnect loop (the reconnect timer calls it every 3 s).
  void ReconnectStep();
  // The F8 request of the connection test.
  InFlight& TestFlight() { return test_; }

  // Operator actions.
  void LampDoubleClick();
  void MenuConnect();
  void MenuDisconnect();
  void PatrolButton();

  // Pauses of the procedure; tests shorten them.
  int serverSettleMs = 2000;
  int reconnectIntervalMs = 3000;
  int searchStartMs = 1500;
  int searchWaitMs = 5000;
  int retryIntervalMs = 30000;

 private:
  void watchOpen(Transport* t);
  void beginTest();
  void disconnectLink();
  void scheduleRetry();
  void testFailed();
  void testPassed();
  void transportOpen();
  void openFailed();
  void onOpenEnded(Transport* t, bool open);
  void reconnected();
  void reconnectFailed();
  void closeAllTransports();
  void zeroLiveValues(int lastSlot);
  QString dateTime() const;
  void finishReconnect();
  void searchRound();
  void searchResult();

  LinkContext& ctx_;
  LinkIo& io_;
  Executor& executor_;
  Patrol& patrol_;
  std::array<Transport*, 4> transports_;
  ModuleFinder* finder_;
  InFlight test_;  // the F8 request in flight
  QTimer settleTimer_;
  QTimer reconnectTimer_;
  QTimer searchTimer_;
  QTimer retryTimer_;
  // An open that goes on without blocking (the TCP client's connect), and what it is for.
  enum class Opening { None, Connect, Reconnect };
  Opening opening_ = Opening::None;
  bool startUpOpen_ = false;  // the open under way is the start-up connect's: no box
  bool wanted_ = false;
  int failedAttempts_ = 0;  // since the operator's last connect
  bool retrying_ = false;   // the attempt in progress is an automatic retry: no boxes
  int reconnects_ = 0;
  bool exhausted_ = false;
  int searchRound_ = 0;
  bool searchStarted_ = false;
  QString previousHostIp_;
  int previousHostPort_ = 0;
};

}  // namespace qzm
