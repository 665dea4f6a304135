#include "ConnectionLifecycle.h"

#include "core/StartupRules.h"
#include "core/TextTable.h"

#include "Executor.h"
#include "FrameCodec.h"
#include "LinkIo.h"
#include "ModuleFinder.h"
#include "Patrol.h"
#include "Transport.h"
#include "core/Texts.h"

namespace qzm {

ConnectionLifecycle::ConnectionLifecycle(LinkContext& ctx, LinkIo& io, Executor& executor,
                                         Patrol& patrol, std::array<Transport*, 4> transports,
                                         ModuleFinder* finder)
    : ctx_(ctx),
      io_(io),
      executor_(executor),
      patrol_(patrol),
      transports_(transports),
      finder_(finder),
      test_({kTestTries, kTestTimeoutTicks, 0}) {
  for (Transport* t : transports_)
    if (t) watchOpen(t);
  settleTimer_.setSingleShot(true);
  connect(&settleTimer_, &QTimer::timeout, this, &ConnectionLifecycle::beginTest);
  reconnectTimer_.setSingleShot(true);
  connect(&reconnectTimer_, &QTimer::timeout, this, &ConnectionLifecycle::ReconnectStep);
  retryTimer_.setSingleShot(true);
  connect(&retryTimer_, &QTimer::timeout, this, [this] {
    if (!wanted_ || ctx_.st.connected || ctx_.st.testRunning) return;
    retrying_ = true;
    ConnectAndTest();
  });
  searchTimer_.setSingleShot(true);
  connect(&searchTimer_, &QTimer::timeout, this, [this] {
    if (searchStarted_)
      searchResult();
    else
      searchRound();
  });
}

void ConnectionLifecycle::watchOpen(Transport* t) {
  connect(t, &Transport::opened, this, [this, t] { onOpenEnded(t, true); });
  connect(t, &Transport::openFailed, this, [this, t] { onOpenEnded(t, false); });
}

void ConnectionLifecycle::SetTransport(int protocol, Transport* t) {
  transports_[static_cast<std::size_t>(std::clamp(protocol, 0, 3))] = t;
  if (t) watchOpen(t);
}

QString ConnectionLifecycle::dateTime() const {
  return ctx_.clock.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void ConnectionLifecycle::scheduleRetry() {
  if (!wanted_ || ctx_.st.connected) return;
  retryTimer_.start(retryIntervalMs);
  ctx_.ui.connection.SetReconnecting(true);
  // One line tells of the attempts, rewritten by each: the log does not fill up with them.
  ++failedAttempts_;
  const QString line = ctx_.Text(Txt::ConnectRetrying)
                           .replace(QStringLiteral("n%"), QString::number(failedAttempts_))
                           .replace(QStringLiteral("t%"), dateTime())
                           .replace(QStringLiteral("s%"), QString::number(retryIntervalMs / 1000));
  if (failedAttempts_ == 1)
    ctx_.ui.log.AddStatusLog(line, LogColour::Red);
  else
    ctx_.ui.log.ReplaceLastStatusLog(line, LogColour::Red);
}

void ConnectionLifecycle::StopRetrying() {
  if (!retryTimer_.isActive()) return;
  wanted_ = false;
  retryTimer_.stop();
  failedAttempts_ = 0;
  ctx_.ui.connection.SetReconnecting(false);
  ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ConnectRetriesStopped), LogColour::Normal);
}

void ConnectionLifecycle::ConnectAndTest() {
  LinkState& st = ctx_.st;
  const SharedState& s = ctx_.shared;
  wanted_ = true;
  retryTimer_.stop();
  if (!retrying_) failedAttempts_ = 0;
  st.stopRequested = false;
  // The panel covers the window while the operator's own attempt runs, not during retries.
  if (!retrying_) ctx_.ui.connection.ShowConnectingPanel(true);
  st.linkLost = false;
  st.patrolPos = 0;
  if (st.connected) {
    ctx_.ui.connection.ShowConnectingPanel(false);
    return;
  }

  // A setting nobody has entered yet is named, instead of a failure of the port it would open.
  if (const QStringList missing = MissingSettingNames(s); !missing.isEmpty()) {
    ctx_.ui.connection.ShowConnectingPanel(false);
    const QString text = TextTable::fill(
        ctx_.Text(Txt::NotSetUp), {{QStringLiteral("f%"), missing.join(QStringLiteral(", "))}});
    ctx_.ui.log.AddStatusLog(text, LogColour::Red);
    if (!st.firstOpenFailure && !retrying_)
      ctx_.ui.log.ShowBox(ctx_.Text(Txt::Error), text, BoxIcon::Warning);
    st.firstOpenFailure = false;
    retrying_ = false;
    wanted_ = false;  // trying again cannot help until the settings are saved
    return;
  }

  const int protocol = std::clamp(s.iProtocol, 0, 3);
  Transport* t = transports_[static_cast<std::size_t>(protocol)];
  ctx_.transport = t;
  opening_ = Opening::None;
  startUpOpen_ = st.firstOpenFailure;
  if (!t || !t->Open(TransportSettings::From(s))) {
    openFailed();
    return;
  }
  if (!t->IsOpen()) {
    opening_ = Opening::Connect;  // the TCP client's connect goes on; the event loop runs
    return;
  }
  transportOpen();
}

void ConnectionLifecycle::transportOpen() {
  if (ctx_.shared.iProtocol == ProtoTcpServer) {
    // Give the modem host time to connect before the test frame goes out.
    settleTimer_.start(serverSettleMs);
    return;
  }
  beginTest();
}

void ConnectionLifecycle::openFailed() {
  LinkState& st = ctx_.st;
  static constexpr int kOpenFailureText[4] = {Txt::BadPort, Txt::BadUdpPort, Txt::BadHost,
                                              Txt::BadTcpPort};
  const int protocol = std::clamp(ctx_.shared.iProtocol, 0, 3);
  ctx_.ui.connection.ShowConnectingPanel(false);
  if (ctx_.transport) ctx_.transport->Close();
  const QString text = ctx_.Text(kOpenFailureText[protocol]);
  if (!retrying_) ctx_.ui.log.AddStatusLog(text, LogColour::Red);
  // The automatic connect at start-up and the retries fail quietly; the operator sees
  // the failures of what he asked for.
  if (!startUpOpen_ && !retrying_)
    ctx_.ui.log.ShowBox(ctx_.Text(Txt::Error), text, BoxIcon::Warning);
  st.firstOpenFailure = false;
  retrying_ = false;
  scheduleRetry();
}

void ConnectionLifecycle::onOpenEnded(Transport* t, bool open) {
  if (t != ctx_.transport) return;
  const Opening opening = opening_;
  opening_ = Opening::None;
  if (opening == Opening::Connect)
    open ? transportOpen() : openFailed();
  else if (opening == Opening::Reconnect)
    open ? reconnected() : reconnectFailed();
}

void ConnectionLifecycle::beginTest() {
  if (!retrying_) ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::TestRunning));
  test_.Reset();
  ctx_.st.testBusy = false;
  ctx_.st.testRunning = true;
  ctx_.testTimer.start();
}

void ConnectionLifecycle::TestTick() {
  LinkState& st = ctx_.st;
  if (st.linkLost || st.testBusy) return;
  st.testBusy = true;
  io_.FetchTcpAnswer();
  if (!st.testRunning) {
    ctx_.testTimer.stop();
  } else {
    const Command request = TestRequest(ctx_.shared.ModemID);
    // The modem answers the test with its request, or with FF 00 in place of FF FF.
    const QByteArray alternative =
        BuildRequest(kCodeTest, ctx_.shared.ModemID, QStringLiteral("FF00"), TrailerOf(kCodeTest))
            .Frame();
    const InFlight::Event event = test_.Tick(
        [&](const Answer& answer) {
          return answer.Head() == request.Frame() || answer.Head() == alternative;
        },
        [&](bool) { io_.Send(request, test_); });
    if (event == InFlight::Event::Failed)
      testFailed();
    else if (event == InFlight::Event::Answered)
      testPassed();
  }
  st.testBusy = false;
}

void ConnectionLifecycle::testFailed() {
  LinkState& st = ctx_.st;
  const SharedState& s = ctx_.shared;
  test_.Reset();
  const QString where = s.iProtocol == ProtoSerial ? QLatin1Char('@') + s.ModemPort
                        : s.iProtocol == ProtoUdp
                            ? QStringLiteral("@UDP(") + s.HostIP + QStringLiteral(") ")
                            : QStringLiteral("@TCP(") + s.HostIP + QStringLiteral(") ");
  if (!retrying_)
    ctx_.ui.log.AddStatusLog(
        ctx_.Text(Txt::TestFailedModem) + s.ModemID + where + ctx_.Text(Txt::TestFailedEnd),
        LogColour::Red);
  ctx_.testTimer.stop();
  st.testRunning = false;
  ConnectAndTestFailed();
  if (!retrying_) {
    QStringList lines;
    for (int n = Txt::AllModemsSilent; n <= Txt::FixRestart; ++n) lines << ctx_.Text(n);
    ctx_.ui.log.ShowBox(ctx_.Text(Txt::Warning), lines.join(QLatin1Char('\r')), BoxIcon::Error);
  }
  retrying_ = false;
  scheduleRetry();
}

void ConnectionLifecycle::testPassed() {
  LinkState& st = ctx_.st;
  const SharedState& s = ctx_.shared;
  const bool serial = s.iProtocol == ProtoSerial;
  const bool udp = s.iProtocol == ProtoUdp;
  test_.Reset();
  const QString where = serial ? QLatin1Char('@') + s.ModemPort
                        : udp  ? QStringLiteral("@UDP ")
                               : QStringLiteral("@TCP ");
  ctx_.ui.log.AddStatusLog(
      ctx_.Text(Txt::TestPassedModem) + s.ModemID + where + ctx_.Text(Txt::TestPassedEnd),
      LogColour::Green);
  ctx_.testTimer.stop();
  st.testRunning = false;
  st.connected = true;
  ctx_.ui.connection.SetReconnecting(false);
  ctx_.ui.connection.SetConnected(true);
  ctx_.ui.plant.SetList();
  executor_.ShowTaskStatus();
  ctx_.ui.plant.ClearGridSelection();
  ctx_.ui.plant.ShowPlantSummary();
  ctx_.ui.plant.GetDetailListSelectionInfo();
  const QString group = serial ? QLatin1Char('@') + s.ModemPort + QStringLiteral("...Connected!")
                        : udp
                            ? QStringLiteral("@UDP(") + s.HostIP + QStringLiteral(")...Connected!")
                            : QStringLiteral("@TCP(") + s.HostIP + QStringLiteral(")...Connected!");
  ctx_.ui.log.AddGroupLog(QStringLiteral("Modem:") + s.ModemID + group, LogColour::Green);
  ctx_.ui.log.ShowGroupConnected(true);
  ctx_.fiveMinuteTimer.start();
  patrol_.SetPatrol(s.bAutoPatrol);
  ctx_.ui.connection.ShowConnectingPanel(false);
  st.linkLost = false;
  retrying_ = false;
  ctx_.ui.plant.ShowFirstPage();
}

void ConnectionLifecycle::closeAllTransports() {
  for (Transport* t : transports_)
    if (t) t->Close();
}

void ConnectionLifecycle::zeroLiveValues(int lastSlot) {
  for (int n = 1; n <= lastSlot; ++n) {
    InverterSlot& s = ctx_.shared.slot(n);
    s.ClearLiveValues();
    s.PowerFiveStr.clear();
    s.PowerFive = 0;
  }
}

void ConnectionLifecycle::ConnectAndTestFailed() {
  LinkState& st = ctx_.st;
  st.testRunning = false;
  ctx_.testTimer.stop();
  ctx_.fiveMinuteTimer.stop();
  executor_.ClearCommandQueues();
  st.connected = false;
  ctx_.ui.connection.SetConnected(false);
  closeAllTransports();
  ctx_.ui.connection.ShowConnectingPanel(false);
  // A retry that failed again finds the screen as the first failure left it.
  if (retrying_) return;
  // Zeroed first, so the tiles and the summary show the values the station now holds.
  zeroLiveValues(kMaxInverters);
  ctx_.ui.plant.SetList();
  ctx_.ui.plant.ClearGridSelection();
  ctx_.ui.plant.ShowPlantSummary();
  ctx_.ui.plant.GetDetailListSelectionInfo();
  ctx_.ui.charts.GetDayChart();
  ctx_.ui.charts.GetMonthChart();
  ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::TestFailed), LogColour::Green);
}

void ConnectionLifecycle::DisConnect() {
  wanted_ = false;
  retryTimer_.stop();
  failedAttempts_ = 0;
  ctx_.ui.connection.SetReconnecting(false);
  disconnectLink();
}

void ConnectionLifecycle::StopSending() {
  ctx_.st.stopped = true;
  wanted_ = false;
  opening_ = Opening::None;
  for (QTimer* t : {&ctx_.executorTimer, &ctx_.patrolTimer, &ctx_.testTimer, &ctx_.fiveMinuteTimer,
                    &settleTimer_, &reconnectTimer_, &searchTimer_, &retryTimer_})
    t->stop();
}

void ConnectionLifecycle::disconnectLink() {
  LinkState& st = ctx_.st;
  SharedState& s = ctx_.shared;
  // A cycle cut short keeps what it has read, under its own boundary.
  const QDateTime boundary = ctx_.CycleBoundary();
  st.stopRequested = true;
  opening_ = Opening::None;
  if (!ctx_.queues.AllEmpty()) {
    ctx_.queues.Clear();
    ctx_.executorTimer.stop();
  }
  if (Transport* tcp = transports_[ProtoTcpClient]) tcp->Close();
  patrol_.SetPatrol(false);
  ctx_.executorTimer.stop();
  ctx_.patrolTimer.stop();
  ctx_.testTimer.stop();
  ctx_.fiveMinuteTimer.stop();
  settleTimer_.stop();
  st.testRunning = false;
  st.testBusy = false;
  executor_.ForgetCommandInProgress();
  executor_.ShowTaskStatus();

  // Only readings no record has taken yet: a cycle that ended has nothing left.
  ctx_.recording.SaveCycle(boundary);
  st.runningCycle = st.pendingCycle = QDateTime();

  ctx_.ui.log.ClearGroupLog();
  ctx_.ui.log.ShowGroupConnected(false);
  st.connected = false;
  ctx_.ui.connection.SetConnected(false);
  closeAllTransports();
  // Zeroed first, so the tiles and the summary show the values the station now holds.
  zeroLiveValues(s.MaxInverterNum);
  ctx_.ui.plant.SetList();
  ctx_.ui.plant.ClearGridSelection();
  ctx_.ui.plant.ShowPlantSummary();
  ctx_.ui.plant.GetDetailListSelectionInfo();
  st.linkLost = false;
  ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::DisconnectDone), LogColour::Green);
}

void ConnectionLifecycle::OnConnectionLost() {
  LinkState& st = ctx_.st;
  if (!st.connected || ctx_.shared.iProtocol != ProtoTcpClient || st.linkLost) return;
  st.linkLost = true;
  ctx_.ui.connection.SetReconnecting(true);
  if (Transport* tcp = transports_[ProtoTcpClient]) tcp->Close();
  ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemLost) + QStringLiteral(" - ") + dateTime());
  st.stopRequested = false;
  reconnects_ = 0;
  exhausted_ = false;
  ReconnectStep();
}

void ConnectionLifecycle::ReconnectStep() {
  LinkState& st = ctx_.st;
  const SharedState& s = ctx_.shared;
  if (st.stopRequested || s.iProtocol != ProtoTcpClient) {
    finishReconnect();
    return;
  }
  // Nothing polls while the link is down; once it is back every timer runs again, whatever
  // the operator did with the patrol meanwhile.
  ctx_.executorTimer.stop();
  ctx_.patrolTimer.stop();
  ctx_.fiveMinuteTimer.stop();
  TransportSettings settings = TransportSettings::From(s);
  settings.connectTimeoutMs = kReconnectTimeoutMs;
  Transport* tcp = transports_[ProtoTcpClient];
  opening_ = Opening::None;
  if (!tcp || !tcp->Open(settings)) {
    reconnectFailed();
    return;
  }
  if (!tcp->IsOpen()) {
    opening_ = Opening::Reconnect;
    return;
  }
  reconnected();
}

void ConnectionLifecycle::reconnected() {
  LinkState& st = ctx_.st;
  st.linkLost = false;
  st.stopRequested = true;
  st.busy = false;
  ctx_.executorTimer.start();
  ctx_.fiveMinuteTimer.start();
  if (st.patrolRunning) ctx_.patrolTimer.start();
  ctx_.ui.connection.SetReconnecting(false);
  ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemBack) + QStringLiteral(" - ") + dateTime(),
                           LogColour::Green);
  finishReconnect();
}

void ConnectionLifecycle::reconnectFailed() {
  LinkState& st = ctx_.st;
  ++reconnects_;
  const QString line = ctx_.Text(Txt::ModemRetry) + QStringLiteral(" - r") +
                       QString::number(reconnects_) + QStringLiteral(" - ") +
                       ctx_.clock.now().toString(QStringLiteral("hh:mm:ss"));
  if (reconnects_ == 1)
    ctx_.ui.log.AddStatusLog(line, LogColour::Red);
  else
    ctx_.ui.log.ReplaceLastStatusLog(line, LogColour::Red);
  if (reconnects_ >= kMaxReconnects) {
    st.stopRequested = true;
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::RetryAbandoned) + QStringLiteral(" - ") + dateTime(),
                             LogColour::Red);
    exhausted_ = true;
    finishReconnect();
    return;
  }
  reconnectTimer_.start(reconnectIntervalMs);
}

void ConnectionLifecycle::finishReconnect() {
  reconnectTimer_.stop();
  if (exhausted_) {
    exhausted_ = false;
    disconnectLink();
    ctx_.st.stopRequested = true;
    previousHostIp_ = ctx_.shared.HostIP;
    previousHostPort_ = ctx_.shared.HostPort;
    if (finder_) {
      finder_->ClearHostFields();
      searchRound_ = 0;
      searchStarted_ = false;
      searchTimer_.start(searchStartMs);
      return;  // the search rounds end the procedure
    }
    // Without a module search (headless) the connection is tried again as after any failed
    // connect, for as long as it is wanted.
    ctx_.st.stopRequested = false;
    scheduleRetry();
    return;
  }
  ctx_.st.stopRequested = false;
}

void ConnectionLifecycle::searchRound() {
  ++searchRound_;
  searchStarted_ = true;
  finder_->StartModuleSearch();
  searchTimer_.start(searchWaitMs);
}

void ConnectionLifecycle::searchResult() {
  searchStarted_ = false;
  QString ip;
  if (finder_->FoundModule(&ip)) {
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemSearchDone) + QLatin1Char('(') + ip +
                                 QStringLiteral(") - ") + dateTime(),
                             LogColour::Green);
    finder_->SaveSettings();
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemAutoConnect) + QLatin1Char('(') + ip +
                             QStringLiteral(") - ") + dateTime());
    ctx_.st.stopRequested = false;
    ConnectAndTest();
    return;
  }
  const QString tag = QStringLiteral(" r") + QString::number(searchRound_);
  if (searchRound_ < 3) {
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemSearch) + tag + QStringLiteral(" - ") + dateTime(),
                             LogColour::Red);
    searchTimer_.start(searchStartMs);
    return;
  }
  finder_->RestoreHostFields(previousHostIp_, previousHostPort_);
  ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemSearch) + tag + QStringLiteral(" - ") + dateTime(),
                           LogColour::Red);
  ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemSearchFailed) + QStringLiteral(" - ") + dateTime(),
                           LogColour::Red);
  ctx_.st.stopRequested = false;
  scheduleRetry();
}

void ConnectionLifecycle::LampDoubleClick() {
  if (!ctx_.st.connected) {
    ConnectAndTest();
    return;
  }
  if (!ctx_.ui.log.AskYesNo(ctx_.Text(Txt::Confirm) + QLatin1Char('?'),
                            ctx_.Text(Txt::AskDisconnect)))
    return;
  ctx_.st.stopRequested = true;
  if (ctx_.st.connected)
    DisConnect();
  else
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::Disconnected), LogColour::Green);
}

void ConnectionLifecycle::MenuConnect() {
  if (ctx_.st.connected)
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::Connected), LogColour::Green);
  else
    ConnectAndTest();
}

void ConnectionLifecycle::MenuDisconnect() {
  if (ctx_.st.connected)
    DisConnect();
  else
    StopRetrying();
}

void ConnectionLifecycle::PatrolButton() {
  if (ctx_.st.connected)
    patrol_.SetPatrol(!ctx_.st.patrolRunning);
  else
    ctx_.ui.log.ShowBox(ctx_.Text(Txt::SystemMessage), ctx_.Text(Txt::NotOnline), BoxIcon::Warning);
}

}  // namespace qzm
