/*
 * Drives the link to one modem from the connect request through opening, modem test, loss and
 * retry to disconnect, with a module search for the TCP client. The phase is changed in go(),
 * which asks NextPhase, and the other methods act on the phase they find or get back. Opening and
 * testing usually end after the call that began them has returned: transport signals and timers
 * bring control back, so those callbacks check the phase or opening_ before they act. A probe runs
 * on test ticks until testPassed or testFailed, which branch on the phase the probe was started
 * in. A failed connect ends in scheduleRetry, a lost link in lose, and both share retryTimer_.
 */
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

// `transports` is indexed by protocol number and may hold null entries. `finder` may be null too:
// go() then tells NextPhase that there is no module search.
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
  // The three timers fire once per start, so each step that wants another round has to start its
  // timer again.
  settleTimer_.setSingleShot(true);
  connect(&settleTimer_, &QTimer::timeout, this, &ConnectionLifecycle::beginTest);
  retryTimer_.setSingleShot(true);
  connect(&retryTimer_, &QTimer::timeout, this, &ConnectionLifecycle::retryStep);
  searchTimer_.setSingleShot(true);
  connect(&searchTimer_, &QTimer::timeout, this, [this] {
    // One timer serves two pauses in turn: the one before a search round (searchStarted_ false)
    // and the wait for that round's result (true).
    if (searchStarted_)
      searchResult();
    else
      searchRound();
  });
}

// Applies an event and returns the phase that holds afterwards, which is the old one when the
// event changes nothing. Callers that need the phase they came from must read it before this call.
LinkPhase ConnectionLifecycle::go(LinkEvent event) {
  const LinkPhase from = ctx_.st.phase;
  const LinkPhase to = NextPhase(from, event, KindOf(ctx_.shared.iProtocol), finder_ != nullptr);
  if (to != from) {
    ctx_.st.phase = to;
    // lostSince_ is valid only during a loss. It is set before phaseChanged goes out, so a
    // listener already finds phase and time in agreement.
    if (to == LinkPhase::Lost) lostSince_ = ctx_.clock.now();
    if (from == LinkPhase::Lost) lostSince_ = QDateTime();
    emit phaseChanged(from, to);
  }
  return to;
}

void ConnectionLifecycle::watchOpen(Transport* t) {
  connect(t, &Transport::opened, this, [this, t] { onOpenEnded(t, true); });
  connect(t, &Transport::openFailed, this, [this, t] { onOpenEnded(t, false); });
}

// An index out of range is clamped, not refused: -1 sets slot 0 and 7 sets slot 3.
void ConnectionLifecycle::SetTransport(int protocol, Transport* t) {
  transports_[static_cast<std::size_t>(std::clamp(protocol, 0, 3))] = t;
  if (t) watchOpen(t);
}

QString ConnectionLifecycle::dateTime() const {
  return ctx_.clock.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The one retry loop: what the pause ends depends on the phase it was started in.
void ConnectionLifecycle::retryStep() {
  switch (ctx_.st.phase) {
    case LinkPhase::Retrying:
      // The wish may have been withdrawn while the pause ran.
      if (!wanted_) return;
      // Set before ConnectAndTest, which then keeps the count of failed attempts and leaves the
      // connecting panel hidden.
      retrying_ = true;
      ConnectAndTest();
      return;
    case LinkPhase::Lost:
      // lose() closed the TCP client's connection, so it has to be opened anew. The other
      // transports were left open, and there it is enough to ask the modem again.
      if (KindOf(ctx_.shared.iProtocol) == TransportKind::TcpClient)
        reconnectStep();
      else
        startProbe({kCheckTries, kCheckTimeoutTicks, 0});
      return;
    default:
      return;
  }
}

// Callers run this after go() without looking at the outcome; it does nothing unless the event led
// to Retrying.
void ConnectionLifecycle::scheduleRetry() {
  if (ctx_.st.phase != LinkPhase::Retrying) return;
  if (!wanted_) {  // nobody asked for this link: nothing is tried again
    go(LinkEvent::Disconnect);
    return;
  }
  // The pause starts now and ends in retryStep, which reads the phase afresh.
  retryTimer_.start(retryIntervalMs);
  // One line tells of the attempts, rewritten by each: the log does not fill up with them.
  ++failedAttempts_;
  const QString line = ctx_.Text(Txt::ConnectRetrying)
                           .replace(QStringLiteral("n%"), QString::number(failedAttempts_))
                           .replace(QStringLiteral("t%"), dateTime())
                           .replace(QStringLiteral("s%"), QString::number(retryIntervalMs / 1000));
  // Replacing affects the last log line, whatever it is. That is why the open and test steps log
  // nothing of their own while retrying_ is set.
  if (failedAttempts_ == 1)
    ctx_.ui.log.AddStatusLog(line, LogColour::Red);
  else
    ctx_.ui.log.ReplaceLastStatusLog(line, LogColour::Red);
}

// Gives up the pending attempts without going through dropLink: the failed attempt has closed its
// transport already.
void ConnectionLifecycle::StopRetrying() {
  if (!RetryPending()) return;
  wanted_ = false;
  retryTimer_.stop();
  failedAttempts_ = 0;
  go(LinkEvent::Disconnect);
  ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ConnectRetriesStopped), LogColour::Normal);
}

// Starts a connect for the operator, for the start-up, for a retry or after a module search. It
// mostly only begins the work: the outcome comes later through onOpenEnded and the test ticks,
// though a failure to open can be handled before it returns.
void ConnectionLifecycle::ConnectAndTest() {
  LinkState& st = ctx_.st;
  const SharedState& s = ctx_.shared;
  // A link that is there, or a lost one that is being asked again, needs no new connect.
  if (IsConnected(st.phase) || st.phase == LinkPhase::Lost || st.phase == LinkPhase::Testing) {
    ctx_.ui.connection.ShowConnectingPanel(false);
    return;
  }
  // wanted_ is what allows scheduleRetry to go on trying. A disconnect, StopRetrying, StopSending
  // and missing settings take it back.
  wanted_ = true;
  operatorStopped_ = false;
  retryTimer_.stop();
  // A fresh attempt counts from zero. A retry goes on counting, so after two failures the third
  // shows as 3.
  if (!retrying_) failedAttempts_ = 0;
  // The panel covers the window while the operator's own attempt runs, not during retries.
  if (!retrying_) ctx_.ui.connection.ShowConnectingPanel(true);
  st.patrolPos = 0;
  const bool quiet = startUp_ || retrying_;

  // A setting nobody has entered yet is named, instead of a failure of the port it would open.
  if (const QStringList missing = MissingSettingNames(s); !missing.isEmpty()) {
    ctx_.ui.connection.ShowConnectingPanel(false);
    const QString text = TextTable::fill(
        ctx_.Text(Txt::NotSetUp), {{QStringLiteral("f%"), missing.join(QStringLiteral(", "))}});
    ctx_.ui.log.AddStatusLog(text, LogColour::Red);
    if (!quiet) emit connectFailed(ConnectFailure::SettingsMissing, text);
    startUp_ = false;
    retrying_ = false;
    wanted_ = false;  // trying again cannot help until the settings are saved
    go(LinkEvent::Disconnect);
    return;
  }

  go(LinkEvent::Connect);
  Transport* t = transports_[static_cast<std::size_t>(std::clamp(s.iProtocol, 0, 3))];
  ctx_.transport = t;
  // Stays None during Open(), so a signal sent from inside that call is ignored by onOpenEnded.
  // The result of Open() and IsOpen() decide instead, and the outcome is not handled twice.
  opening_ = Opening::None;
  // openFailed may run long after this call, so it is noted here whether the attempt belongs to
  // the start-up.
  startUpOpen_ = startUp_;
  if (!t || !t->Open(TransportSettings::From(s))) {
    openFailed();
    return;
  }
  // Open() returning true with the transport not yet open means the connect is under way;
  // onOpenEnded takes over from there.
  if (!t->IsOpen()) {
    opening_ = Opening::Connect;  // the TCP client's connect goes on; the event loop runs
    return;
  }
  transportOpen();
}

void ConnectionLifecycle::transportOpen() {
  // The pause ends in beginTest, which checks the phase again; the other transports are tested at
  // once.
  if (ctx_.shared.iProtocol == ProtoTcpServer) {
    // Give the modem host time to connect before the test frame goes out.
    settleTimer_.start(serverSettleMs);
    return;
  }
  beginTest();
}

void ConnectionLifecycle::openFailed() {
  // Indexed by the protocol number, so the entries must keep the order of the protocols.
  static constexpr int kOpenFailureText[4] = {Txt::BadPort, Txt::BadUdpPort, Txt::BadHost,
                                              Txt::BadTcpPort};
  const int protocol = std::clamp(ctx_.shared.iProtocol, 0, 3);
  ctx_.ui.connection.ShowConnectingPanel(false);
  if (ctx_.transport) ctx_.transport->Close();
  const QString text = ctx_.Text(kOpenFailureText[protocol]);
  if (!retrying_) ctx_.ui.log.AddStatusLog(text, LogColour::Red);
  // The automatic connect at start-up and the retries fail quietly; the operator is told of
  // the failures of what he asked for.
  if (!startUpOpen_ && !retrying_) emit connectFailed(ConnectFailure::OpenFailed, text);
  // Cleared only now, because the log line and the signal above depend on retrying_.
  startUp_ = false;
  retrying_ = false;
  go(LinkEvent::OpenFailed);
  scheduleRetry();
}

void ConnectionLifecycle::onOpenEnded(Transport* t, bool open) {
  // A late signal of a transport that is no longer the current one must not touch this link.
  if (t != ctx_.transport) return;
  const Opening opening = opening_;
  // Cleared before the outcome is handled: the handlers may close the transport, and a further
  // signal then finds nothing pending.
  opening_ = Opening::None;
  if (opening == Opening::Connect)
    open ? transportOpen() : openFailed();
  else if (opening == Opening::Reconnect)
    open ? answersAgain() : reconnectFailed();
}

void ConnectionLifecycle::beginTest() {
  if (ctx_.st.phase != LinkPhase::Opening) return;  // disconnected during the settle pause
  if (!retrying_) ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::TestRunning));
  // The phase has to leave Opening before the timer starts, since TestTick stops its own timer in
  // a phase that asks nothing.
  go(LinkEvent::Opened);
  startProbe({kTestTries, kTestTimeoutTicks, 0});
}

// Begins a new series of tries with a fresh InFlight, so nothing of an earlier probe counts.
// probing_ tells a running probe from the pause between two probes, which in the Lost phase look
// the same otherwise.
void ConnectionLifecycle::startProbe(const InFlight::Rules& rules) {
  test_ = InFlight(rules);
  probing_ = true;
  ctx_.testTimer.start();
}

// One step of a modem probe: collects what has arrived, then lets test_ decide whether to send,
// wait, pass or fail. When nothing is to be asked, or after StopSending, it stops the timer
// itself.
void ConnectionLifecycle::TestTick() {
  const LinkPhase phase = ctx_.st.phase;
  const bool asking = phase == LinkPhase::Testing || phase == LinkPhase::Checking ||
                      (phase == LinkPhase::Lost && probing_);
  if (!asking || ctx_.st.stopped) {
    ctx_.testTimer.stop();
    return;
  }
  io_.FetchTcpAnswer();
  const Command request = TestRequest(ctx_.shared.ModemID);
  // The modem answers the test with its request, or with FF 00 in place of FF FF.
  const QByteArray alternative =
      BuildRequest(kCodeTest, ctx_.shared.ModemID, QStringLiteral("FF00"), TrailerOf(kCodeTest))
          .Frame();
  const InFlight::Event event = test_.Tick(
      [&](const Answer& answer) {
        // Only the 8-byte head is compared, so bytes after it do not matter. It must match in
        // full, modem ID included: another modem's answer does not pass, nor does one cut short.
        return answer.Head() == request.Frame() || answer.Head() == alternative;
      },
      [&](bool) { io_.Send(request, test_); });
  if (event == InFlight::Event::Failed)
    testFailed();
  else if (event == InFlight::Event::Answered)
    testPassed();
}

// Ends a probe that got no answer. From Lost it only sets the next pause, from a check it begins
// the loss, and from the first test it ends the connect attempt.
void ConnectionLifecycle::testFailed() {
  const SharedState& s = ctx_.shared;
  test_.Reset();
  probing_ = false;
  ctx_.testTimer.stop();
  const LinkPhase from = ctx_.st.phase;
  const LinkPhase to = go(LinkEvent::TestFailed);
  if (from == LinkPhase::Lost) {  // the lost modem is still silent: asked again later
    retryTimer_.start(probeIntervalMs);
    return;
  }
  // A connected modem failed its check. This is a loss and not a failed connect, so the operator
  // gets no connectFailed.
  if (to == LinkPhase::Lost) {
    lose();
    return;
  }
  const QString where = s.iProtocol == ProtoSerial ? QLatin1Char('@') + s.ModemPort
                        : s.iProtocol == ProtoUdp
                            ? QStringLiteral("@UDP(") + s.HostIP + QStringLiteral(") ")
                            : QStringLiteral("@TCP(") + s.HostIP + QStringLiteral(") ");
  if (!retrying_)
    ctx_.ui.log.AddStatusLog(
        ctx_.Text(Txt::TestFailedModem) + s.ModemID + where + ctx_.Text(Txt::TestFailedEnd),
        LogColour::Red);
  connectAndTestFailed();
  if (!retrying_) {
    QStringList lines;
    // Takes every text number from AllModemsSilent to FixRestart, so the two must stay in this
    // order and a text added between them appears in the message.
    for (int n = Txt::AllModemsSilent; n <= Txt::FixRestart; ++n) lines << ctx_.Text(n);
    emit connectFailed(ConnectFailure::TestFailed, lines.join(QLatin1Char('\r')));
  }
  // Must follow connectAndTestFailed, which reads retrying_ to leave the screen alone during
  // retries.
  retrying_ = false;
  scheduleRetry();
}

// What a passed test means depends on where it began: a first connect, the end of a loss, or a
// check that found the modem still there.
void ConnectionLifecycle::testPassed() {
  test_.Reset();
  probing_ = false;
  ctx_.testTimer.stop();
  const LinkPhase from = ctx_.st.phase;
  if (go(LinkEvent::TestPassed) != LinkPhase::Connected) return;
  if (from == LinkPhase::Testing)
    firstConnected();
  else if (from == LinkPhase::Lost)
    answersAgain();
  else if (!ctx_.queues.AllEmpty())  // the check found the modem there: the commands go on
    ctx_.executorTimer.start();
}

// Brings screen, timers and patrol into the connected state. It runs after a first test only; a
// link that comes back goes through answersAgain, which keeps the patrol setting as it was.
void ConnectionLifecycle::firstConnected() {
  const SharedState& s = ctx_.shared;
  const bool serial = s.iProtocol == ProtoSerial;
  const bool udp = s.iProtocol == ProtoUdp;
  const QString where = serial ? QLatin1Char('@') + s.ModemPort
                        : udp  ? QStringLiteral("@UDP ")
                               : QStringLiteral("@TCP ");
  ctx_.ui.log.AddStatusLog(
      ctx_.Text(Txt::TestPassedModem) + s.ModemID + where + ctx_.Text(Txt::TestPassedEnd),
      LogColour::Green);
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
  retrying_ = false;
  ctx_.ui.plant.ShowFirstPage();
}

// Accepted only while Connected, so further reports during the check do not start its tries again.
// The queued commands stay where they are, and testPassed lets them go on.
void ConnectionLifecycle::OnSilence() {
  if (ctx_.st.phase != LinkPhase::Connected) return;
  go(LinkEvent::Silence);
  // The executor's ticks ask the modem itself, and send nothing else until it has answered:
  // a silent inverter leaves the modem answering.
  test_ = InFlight({kCheckTries, kCheckTimeoutTicks, 0});
  ctx_.executorTimer.start();
}

void ConnectionLifecycle::OnConnectionLost() {
  // A closed connection counts as a loss only where the phase rules say so; otherwise nothing is
  // cut.
  if (go(LinkEvent::Closed) != LinkPhase::Lost) return;
  lose();
}

// Nothing more is sent, and a cycle cut short keeps what it has read, under its own boundary
// (only readings no record has taken yet: a cycle that ended has nothing left).
void ConnectionLifecycle::cutCycle() {
  LinkState& st = ctx_.st;
  // Taken before anything is cleared: CycleCut needs it below, and the cycle times are emptied at
  // the end.
  const QDateTime boundary = ctx_.CycleBoundary();
  ctx_.executorTimer.stop();
  // Only the timer stops. patrolRunning is left as it is, so answersAgain can resume the patrol.
  ctx_.patrolTimer.stop();
  ctx_.queues.Clear();
  executor_.ForgetCommandInProgress();
  st.queueInProgress = QueueId::None;
  executor_.ShowTaskStatus();
  ctx_.plant.CycleCut(boundary);
  st.runningCycle = st.pendingCycle = QDateTime();
}

// The modem stopped answering while connected: the cycle keeps what it read, every reading
// is gone from the plant, and the modem is asked again until it answers.
void ConnectionLifecycle::lose() {
  LinkState& st = ctx_.st;
  const SharedState& s = ctx_.shared;
  reconnects_ = 0;
  // Must come before ReadingsGone, or the cut cycle would have no readings left to keep.
  cutCycle();
  if (st.hlOn) {
    // Cleared before the refresh, so that the slot is drawn with the new state. A slot number of 0
    // or less has nothing to draw.
    st.hlOn = false;
    if (st.hlSlot > 0) ctx_.ui.plant.RefreshSingle(st.hlSlot);
  }

  ctx_.plant.ReadingsGone(s.MaxInverterNum);
  refreshPlant();
  ctx_.ui.log.ShowGroupConnected(false);
  if (KindOf(s.iProtocol) == TransportKind::TcpClient) {
    if (Transport* tcp = transports_[ProtoTcpClient]) tcp->Close();
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemLost) + QStringLiteral(" - ") + dateTime());
    // The first reconnect is tried at once; only the following ones wait for retryTimer_.
    reconnectStep();
    return;
  }
  ctx_.ui.log.AddStatusLog(
      TextTable::fill(ctx_.Text(Txt::ModemSilent),
                      {{QStringLiteral("m%"), s.ModemID},
                       {QStringLiteral("t%"), lostSince_.toString(QStringLiteral("hh:mm:ss"))},
                       {QStringLiteral("s%"), QString::number(probeIntervalMs / 1000)}}),
      LogColour::Red);
  // The transport stays open here, and retryStep sends the next probe when the pause ends.
  retryTimer_.start(probeIntervalMs);
}

// Takes up work after a loss. A passed probe arrives here with the phase already Connected, a TCP
// reconnect still in Lost; for the latter no modem test is started.
void ConnectionLifecycle::answersAgain() {
  LinkState& st = ctx_.st;
  const SharedState& s = ctx_.shared;
  if (ctx_.st.phase == LinkPhase::Lost) go(LinkEvent::Opened);  // the TCP client reconnected
  retryTimer_.stop();
  st.busy = false;
  ctx_.ui.log.ShowGroupConnected(true);
  if (KindOf(s.iProtocol) == TransportKind::TcpClient)
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemBack) + QStringLiteral(" - ") + dateTime(),
                             LogColour::Green);
  else
    ctx_.ui.log.AddStatusLog(
        TextTable::fill(ctx_.Text(Txt::ModemAnswersAgain),
                        {{QStringLiteral("m%"), s.ModemID}, {QStringLiteral("t%"), dateTime()}}),
        LogColour::Green);
  ctx_.fiveMinuteTimer.start();
  if (st.patrolRunning) ctx_.patrolTimer.start();
  // cutCycle emptied the queues at the loss, so what is in them now was queued since.
  if (!ctx_.queues.AllEmpty()) ctx_.executorTimer.start();
}

void ConnectionLifecycle::reconnectStep() {
  const SharedState& s = ctx_.shared;
  if (ctx_.st.phase != LinkPhase::Lost || s.iProtocol != ProtoTcpClient) return;
  TransportSettings settings = TransportSettings::From(s);
  // Changes the local copy only; the timeout of an ordinary connect is not affected.
  settings.connectTimeoutMs = kReconnectTimeoutMs;
  Transport* tcp = transports_[ProtoTcpClient];
  // As in ConnectAndTest, None during Open() keeps a signal from inside that call from being
  // handled as well.
  opening_ = Opening::None;
  if (!tcp || !tcp->Open(settings)) {
    reconnectFailed();
    return;
  }
  if (!tcp->IsOpen()) {
    opening_ = Opening::Reconnect;
    return;
  }
  answersAgain();
}

// Counts the failures of this loss, which lose() started at zero. With a kMaxReconnects of 3, the
// immediate attempt and two timed ones are made, and the third failure gives up without another
// pause.
void ConnectionLifecycle::reconnectFailed() {
  ++reconnects_;
  const QString line = ctx_.Text(Txt::ModemRetry) + QStringLiteral(" - r") +
                       QString::number(reconnects_) + QStringLiteral(" - ") +
                       ctx_.clock.now().toString(QStringLiteral("hh:mm:ss"));
  if (reconnects_ == 1)
    ctx_.ui.log.AddStatusLog(line, LogColour::Red);
  else
    ctx_.ui.log.ReplaceLastStatusLog(line, LogColour::Red);
  if (reconnects_ >= kMaxReconnects) {
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::RetryAbandoned) + QStringLiteral(" - ") + dateTime(),
                             LogColour::Red);
    gaveUp();
    return;
  }
  retryTimer_.start(reconnectIntervalMs);
}

// The TCP client's reconnects are exhausted: the link is dropped and, where there is a module
// search, the module is looked for; otherwise the connect is tried again like any failed one.
void ConnectionLifecycle::gaveUp() {
  // The phase moves first and its result is kept, since dropLink clears up but does not change the
  // phase.
  const LinkPhase to = go(LinkEvent::GaveUp);
  dropLink();
  if (to == LinkPhase::Searching) {
    // Saved before the finder clears the fields, so that searchResult can put them back when no
    // module is found.
    previousHostIp_ = ctx_.shared.HostIP;
    previousHostPort_ = ctx_.shared.HostPort;
    // finder_ is used unchecked: this relies on NextPhase leading to Searching only when go()
    // reported a finder.
    finder_->ClearHostFields();
    searchRound_ = 0;
    searchStarted_ = false;
    searchTimer_.start(searchStartMs);
    return;
  }
  scheduleRetry();
}

void ConnectionLifecycle::closeAllTransports() {
  for (Transport* t : transports_)
    if (t) t->Close();
}

void ConnectionLifecycle::refreshPlant() {
  ctx_.ui.plant.SetList();
  ctx_.ui.plant.ShowPlantSummary();
  ctx_.ui.plant.GetDetailListSelectionInfo();
}

// Clears up after a failed first test. Every transport is closed, not just the one tried, before
// the pause for the next attempt begins.
void ConnectionLifecycle::connectAndTestFailed() {
  ctx_.testTimer.stop();
  ctx_.fiveMinuteTimer.stop();
  executor_.ClearCommandQueues();
  closeAllTransports();
  ctx_.ui.connection.ShowConnectingPanel(false);
  // A retry that failed again finds the screen as the first failure left it.
  if (retrying_) return;
  // Zeroed first, so the tiles and the summary show the values the station now holds.
  ctx_.plant.ReadingsGone(kMaxInverters);
  ctx_.ui.plant.ClearGridSelection();
  refreshPlant();
  ctx_.ui.charts.GetDayChart();
  ctx_.ui.charts.GetMonthChart();
  ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::TestFailed), LogColour::Green);
}

// The wish and both timers go first, so that no retry or search can bring back the link that is
// being dropped.
void ConnectionLifecycle::DisConnect() {
  wanted_ = false;
  operatorStopped_ = true;
  retryTimer_.stop();
  searchTimer_.stop();
  failedAttempts_ = 0;
  go(LinkEvent::Disconnect);
  dropLink();
}

// Silences the link without disconnecting: phase, transports and queues stay as they are. With
// opening_ at None a late open signal is ignored, and with wanted_ false a later failure schedules
// no retry.
void ConnectionLifecycle::StopSending() {
  ctx_.st.stopped = true;
  wanted_ = false;
  opening_ = Opening::None;
  probing_ = false;
  for (QTimer* t : {&ctx_.executorTimer, &ctx_.patrolTimer, &ctx_.testTimer, &ctx_.fiveMinuteTimer,
                    &settleTimer_, &searchTimer_, &retryTimer_})
    t->stop();
}

// The clearing up shared by DisConnect and gaveUp; both move the phase before calling it.
void ConnectionLifecycle::dropLink() {
  const SharedState& s = ctx_.shared;
  opening_ = Opening::None;
  probing_ = false;
  if (Transport* tcp = transports_[ProtoTcpClient]) tcp->Close();
  // Unlike in lose(), the patrol itself is switched off here, so it does not resume by itself.
  patrol_.SetPatrol(false);
  ctx_.testTimer.stop();
  ctx_.fiveMinuteTimer.stop();
  settleTimer_.stop();
  // Before ReadingsGone, as in lose(), so a cycle in progress can still keep its readings. After a
  // loss this is the second cut and finds nothing more to record.
  cutCycle();

  ctx_.ui.log.ClearGroupLog();
  ctx_.ui.log.ShowGroupConnected(false);
  closeAllTransports();
  // Zeroed first, so the tiles and the summary show the values the station now holds.
  ctx_.plant.ReadingsGone(s.MaxInverterNum);
  ctx_.ui.plant.ClearGridSelection();
  refreshPlant();
  ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::DisconnectDone), LogColour::Green);
}

// Starts a search and leaves it searchWaitMs to collect replies; the flag makes the timer's next
// end read the result.
void ConnectionLifecycle::searchRound() {
  ++searchRound_;
  searchStarted_ = true;
  finder_->StartModuleSearch();
  searchTimer_.start(searchWaitMs);
}

void ConnectionLifecycle::searchResult() {
  // Reset even when the phase has moved on, so that a later search starts with a round and not
  // with a result.
  searchStarted_ = false;
  if (ctx_.st.phase != LinkPhase::Searching) return;
  QString ip;
  if (finder_->FoundModule(&ip)) {
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemSearchDone) + QLatin1Char('(') + ip +
                                 QStringLiteral(") - ") + dateTime(),
                             LogColour::Green);
    // Comes before ConnectAndTest, which builds its transport settings from the shared state.
    finder_->SaveSettings();
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemAutoConnect) + QLatin1Char('(') + ip +
                             QStringLiteral(") - ") + dateTime());
    go(LinkEvent::Found);
    ConnectAndTest();
    return;
  }
  const QString tag = QStringLiteral(" r") + QString::number(searchRound_);
  // Rounds 1 and 2 lead to another pause and round; after round 3 the old host is restored and the
  // link falls back to ordinary retries.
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
  ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::ModemSearchFailed) + QStringLiteral(" - ") + dateTime(),
                           LogColour::Red);
  go(LinkEvent::NotFound);
  scheduleRetry();
}

// A lost link goes to RetryNow, because ConnectAndTest returns without doing anything in that
// phase.
void ConnectionLifecycle::MenuConnect() {
  if (IsConnected(ctx_.st.phase))
    ctx_.ui.log.AddStatusLog(ctx_.Text(Txt::Connected), LogColour::Green);
  else if (ctx_.st.phase == LinkPhase::Lost)
    RetryNow();
  else
    ConnectAndTest();
}

// While Retrying there is no open link to drop, so only the attempts are stopped. When Idle,
// nothing happens.
void ConnectionLifecycle::MenuDisconnect() {
  if (ctx_.st.phase == LinkPhase::Retrying)
    StopRetrying();
  else if (ctx_.st.phase != LinkPhase::Idle)
    DisConnect();
}

// False means that there is no connection and the patrol was left as it was.
bool ConnectionLifecycle::TogglePatrol() {
  if (!IsConnected(ctx_.st.phase)) return false;
  patrol_.SetPatrol(!ctx_.st.patrolRunning);
  return true;
}

}  // namespace qzm
