#pragma once
// The connection's lifecycle (link/LinkPhase.h): opening the chosen transport, the F8
// connection test (three attempts), the check of a modem that stopped answering, the way back
// from a lost modem, one retry loop for every kind of attempt again, the TCP client's module
// search when its reconnects are exhausted, and the disconnect. It reports what the operator
// is to be told (a failed connect) and every change of phase; the station shows them.

#include "InFlight.h"
#include "LinkContext.h"
#include "LinkPhase.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <array>

namespace qzm {

class Executor;
class LinkIo;
class ModuleFinder;
class Patrol;
class Transport;

// Why a connect the operator asked for failed: the station shows it in a box.
enum class ConnectFailure { SettingsMissing, OpenFailed, TestFailed };

class ConnectionLifecycle : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTestTimeoutTicks = 300;
  static constexpr int kTestTries = 3;
  static constexpr int kMaxReconnects = 999;        // failed attempts before giving up
  static constexpr int kReconnectTimeoutMs = 2000;  // connect time-out of each attempt
  // Requests in a row that got no byte back before the modem itself is asked (F8).
  static constexpr int kSilentSends = 2;
  // The check of a silent modem: its F8 test, with shorter waits than the connect's test.
  static constexpr int kCheckTries = 2;
  static constexpr int kCheckTimeoutTicks = 200;

  ConnectionLifecycle(LinkContext& ctx, LinkIo& io, Executor& executor, Patrol& patrol,
                      std::array<Transport*, 4> transports, ModuleFinder* finder);
  // The transport opened for this protocol from now on.
  void SetTransport(int protocol, Transport* t);

  LinkPhase Phase() const { return ctx_.st.phase; }
  // Since when a lost modem has not answered (null while it answers).
  QDateTime LostSince() const { return lostSince_; }

  void ConnectAndTest();
  void TestTick();  // one tick of the connection-test timer
  // The operator's (or the exit's) disconnect: the link is no longer wanted.
  void DisConnect();
  void StopSending();
  // The start-up connect has been tried: from now on a failed connect is reported.
  void EndStartUp() { startUp_ = false; }
  // The operator ended the link himself (cleared by the next connect).
  bool OperatorStopped() const { return operatorStopped_; }
  void ForgetOperatorStop() { operatorStopped_ = false; }
  // While a connection is wanted, a failed open or test is tried again after a pause; the
  // station then connects by itself once the modem is back.
  bool RetryPending() const {
    return ctx_.st.phase == LinkPhase::Retrying && retryTimer_.isActive();
  }
  // The operator gives up on the connection: no further attempts (the Disconnect entry does
  // this while not connected; so does the initialisation).
  void StopRetrying();

  // Requests in a row got no answer at all: the modem itself is asked whether it is there.
  void OnSilence();
  // The TCP client's connection dropped.
  void OnConnectionLost();
  // The retry loop's next step at once: a lost modem is asked (or the TCP client reconnects),
  // a failed connect is tried again.
  void RetryNow() {
    retryTimer_.stop();
    retryStep();
  }
  // The F8 request of the connection test.
  InFlight& TestFlight() { return test_; }

  // Operator actions.
  void MenuConnect();
  void MenuDisconnect();
  // Switches the patrol on or off; false when not connected (nothing changes).
  bool TogglePatrol();

  // Pauses of the procedure; tests shorten them.
  int serverSettleMs = 2000;
  int reconnectIntervalMs = 3000;
  int searchStartMs = 1500;
  int searchWaitMs = 5000;
  int retryIntervalMs = 30000;
  int probeIntervalMs = 5000;  // a lost modem is asked again this often

 signals:
  void phaseChanged(LinkPhase from, LinkPhase to);
  // A connect the operator asked for failed (the start-up connect and the retries are quiet).
  void connectFailed(ConnectFailure why, const QString& text);

 private:
  // Moves the phase as the table says; returns the new phase.
  LinkPhase go(LinkEvent event);
  void watchOpen(Transport* t);
  void beginTest();
  void startProbe(const InFlight::Rules& rules);
  void dropLink();
  void cutCycle();
  void connectAndTestFailed();
  void scheduleRetry();
  void retryStep();
  void testFailed();
  void testPassed();
  void firstConnected();
  void lose();
  void answersAgain();
  void transportOpen();
  void openFailed();
  void onOpenEnded(Transport* t, bool open);
  void reconnectStep();
  void reconnectFailed();
  void gaveUp();
  void closeAllTransports();
  void refreshPlant();
  QString dateTime() const;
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
  QTimer searchTimer_;
  QTimer retryTimer_;  // the one retry loop: a failed connect, a lost modem, a TCP reconnect
  // An open that goes on without blocking (the TCP client's connect), and what it is for.
  enum class Opening { None, Connect, Reconnect };
  Opening opening_ = Opening::None;
  bool startUp_ = true;       // the start-up connect is under way: its failures are quiet
  bool startUpOpen_ = false;  // the open under way is the start-up connect's
  bool wanted_ = false;       // a connection is asked for and not ended by the operator
  bool operatorStopped_ = false;
  bool probing_ = false;    // a lost modem is being asked (its F8 test is in flight)
  int failedAttempts_ = 0;  // since the operator's last connect
  bool retrying_ = false;   // the attempt in progress is an automatic retry: quiet
  int reconnects_ = 0;
  QDateTime lostSince_;
  int searchRound_ = 0;
  bool searchStarted_ = false;
  QString previousHostIp_;
  int previousHostPort_ = 0;
};

}  // namespace qzm
