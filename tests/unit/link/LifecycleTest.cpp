#include "LinkFixture.h"
#include "core/Texts.h"

#include <QUdpSocket>

using namespace qzm;
using namespace qzm::test;

namespace {

class Lifecycle : public LinkFixture {
 protected:
  void startTest() {
    st().phase = LinkPhase::Testing;
    link.TestTick();  // first send
  }
  // Ticks the connection test until it is over.
  void testUntilOver() {
    for (int i = 0; i < 3 * 301 + 5 && link.Testing(); ++i) link.TestTick();
  }
  // The connection test's request in flight: answers arrive there as they do from the link.
  InFlight& testFlight() { return link.Lifecycle().TestFlight(); }
};

TEST_F(Lifecycle, ConnectionTestAcceptsBothF8Answers) {
  for (const char* answer : {"F8 12 34 56 78 FF FF 6B", "F8 12 34 56 78 FF 00 6B"}) {
    st().phase = LinkPhase::Idle;
    startTest();
    EXPECT_EQ(sent(), "F8 12 34 56 78 FF FF 6B");
    EXPECT_EQ(link.Io().Sent().AnswerLength(), 18);
    testFlight().Receive(InSlot(answer));
    link.TestTick();
    EXPECT_EQ(link.Phase(), LinkPhase::Connected) << answer;
    EXPECT_TRUE(ctx().fiveMinuteTimer.isActive());
    EXPECT_EQ(link.PatrolRunning(), shared.bAutoPatrol);
    EXPECT_EQ(station.group.back().text, "Modem:12345678@...Connected!");
  }
}

// The connection test and the executor each have their own request in flight; what the link
// receives goes to the one whose request it sent last, and an operator's raw frame changes that
// for neither.
TEST_F(Lifecycle, AnswersGoToTheRequestSentLast) {
  link.EnqueueCommand(QueueId::Poll, StatusRequest("12345678", "4A07"));
  startTest();
  link.Io().OnReceived(HexTextToBytes("F8 12 34 56 78 FF FF 6B"));
  EXPECT_FALSE(link.CommandFlight().HasAnswer());
  link.TestTick();
  ASSERT_TRUE(link.Connected());

  link.ExecutorTick();
  EXPECT_EQ(sent(), "F2 12 34 56 78 4A 07 65");
  ASSERT_EQ(link.Service().SendRaw("fe 12 34 56 78 4a 07 00"), Maintenance::Outcome::Queued);
  EXPECT_EQ(sent(), "FE 12 34 56 78 4A 07 00");
  link.Io().OnReceived(HexTextToBytes(StatusAnswer("4A07", 0, {100, 300, 100, 920, 60})));
  EXPECT_FALSE(testFlight().HasAnswer());
  link.ExecutorTick();
  EXPECT_TRUE(link.Queues().AllEmpty());
  EXPECT_EQ(station.groupTexts().last(), "12345678/4A07...Successed!");
}

TEST_F(Lifecycle, ConnectionTestFailsAfterThreeAttempts) {
  shared.slot(1).InverterStatus = StatusOff;
  shared.slot(1).KwhDay = 2;
  shared.slot(999).DcVoltage = 5;
  link.EnqueueCommand(QueueId::Manual, Cmd("F3 12 34 56 78 4A 07 66"));
  startTest();
  testFlight().Receive(InSlot("F8 12 34 56 78 FF FF 6C"));  // wrong: resent at once
  link.TestTick();
  EXPECT_EQ(link.Lifecycle().TestFlight().state().tries, 2);
  for (int i = 0; i < ConnectionLifecycle::kTestTimeoutTicks; ++i) link.TestTick();
  link.TestTick();  // retry after the time-out
  EXPECT_EQ(link.Lifecycle().TestFlight().state().tries, 3);
  testFlight().Receive(InSlot("F8 87 65 43 21 FF FF 6B"));  // another modem
  link.TestTick();
  link.TestTick();  // failed
  EXPECT_FALSE(link.Connected());
  EXPECT_EQ(station.boxes.size(), 1);
  EXPECT_TRUE(link.Queues().AllEmpty());
  // Live values of every slot are cleared; status and energies stay.
  EXPECT_EQ(shared.slot(999).DcVoltage, 0);
  EXPECT_EQ(shared.slot(1).InverterStatus, StatusOff);
  EXPECT_EQ(shared.slot(1).KwhDay, 2);
}

TEST_F(Lifecycle, OpenFailureShowsNoBoxTheFirstTime) {
  QUdpSocket taken;
  ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, 0));
  shared.iProtocol = ProtoUdp;
  shared.HostIP = "127.0.0.1";
  shared.HostPort = 9982;
  shared.LocalHostPort = taken.localPort();  // cannot listen
  link.ConnectAndTest();
  EXPECT_TRUE(station.boxes.isEmpty());
  // The failure, and the line that tells of the attempts to come and how to stop them.
  ASSERT_EQ(station.status.size(), 2u);
  EXPECT_TRUE(station.status[1].text.contains("attempt 1 failed")) << station.status[1].text;
  link.ConnectAndTest();
  EXPECT_EQ(station.boxes.size(), 1);
  EXPECT_EQ(link.Phase(), LinkPhase::Retrying);
  EXPECT_TRUE(link.Lifecycle().RetryPending());

  // Disconnect, while not connected, ends the attempts; so does the initialisation.
  link.MenuDisconnect();
  EXPECT_FALSE(link.Lifecycle().RetryPending());
  EXPECT_EQ(station.status.back().text, "Connection attempts stopped.");
}

TEST_F(Lifecycle, DisConnectEmptiesQueuesAndSavesTheOpenCycle) {
  connect();
  link.SetPatrol(true);
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
  link.FiveMinuteTick();
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 7, 0)));
  shared.slot(1).AcVoltage = 7;
  link.DisConnect();
  EXPECT_TRUE(link.Queues().AllEmpty());
  EXPECT_FALSE(link.PatrolRunning());
  EXPECT_FALSE(link.Connected());
  EXPECT_FALSE(ctx().executorTimer.isActive());
  EXPECT_EQ(shared.slot(1).AcVoltage, 0);
  // The readings of the cycle cut short go under the cycle's own boundary.
  const QDateTime boundary(QDate(2026, 6, 15), QTime(12, 5));
  EXPECT_EQ(station.cycleBoundaries, QList<QDateTime>{boundary});
  EXPECT_FALSE(st().runningCycle.isValid());
}

// Without the settings it needs, a connection names what is missing (not a port failure) and
// is not tried again until the settings are saved.
TEST_F(Lifecycle, MissingSettingsAreNamedAndNotRetried) {
  shared.iProtocol = ProtoSerial;
  shared.ModemPort.clear();
  link.ConnectAndTest();
  ASSERT_FALSE(station.status.empty());
  EXPECT_EQ(station.status.back().text,
            "Not set up: serial port. Enter it on the Setup page and save.");
  EXPECT_FALSE(link.Lifecycle().RetryPending());
  shared.iProtocol = ProtoUdp;
  shared.ModemID.clear();
  link.ConnectAndTest();
  EXPECT_EQ(station.status.back().text,
            "Not set up: modem ID, modem IP, modem port, local port. Enter it on the Setup page "
            "and save.");
}

// An exit request: nothing more goes out, and the disconnect that follows still records what
// was answered under the cycle's own boundary.
TEST_F(Lifecycle, StopSendingEndsTheTrafficAndKeepsTheCycleForTheExitSaves) {
  connect();
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
  link.FiveMinuteTick();
  link.ExecutorTick();
  ASSERT_FALSE(st().inProgress.isEmpty());
  const int tries = fl().tries;
  link.StopSending();
  for (QTimer* t :
       {&ctx().executorTimer, &ctx().patrolTimer, &ctx().testTimer, &ctx().fiveMinuteTimer})
    EXPECT_FALSE(t->isActive());
  ticks(400);  // past the time-out: no resend
  EXPECT_EQ(fl().tries, tries);
  EXPECT_FALSE(link.EnqueueCommand(QueueId::Manual, Cmd("F3 12 34 56 78 4A 07 66")) &&
               ctx().executorTimer.isActive());
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 10, 0)));
  link.FiveMinuteTick();
  EXPECT_EQ(st().runningCycle, QDateTime(QDate(2026, 6, 15), QTime(12, 5)));
  link.DisConnect();
  EXPECT_EQ(station.cycleBoundaries, QList<QDateTime>{QDateTime(QDate(2026, 6, 15), QTime(12, 5))});
}

// The summary after a disconnect or a failed test shows the zeroed values, not the last ones.
TEST_F(Lifecycle, SummaryAfterTheLinkEndsShowsZeroedValues) {
  for (bool failedTest : {false, true}) {
    connect();
    shared.slot(1).AcVoltage = 2300000;
    shared.slot(1).AcCurrent = 50000;
    std::vector<Fixed4> seen;
    station.onSummary = [&] {
      seen.push_back(shared.slot(1).AcVoltage + shared.slot(1).AcCurrent);
    };
    if (failedTest) {
      st().phase = LinkPhase::Testing;
      testUntilOver();
    } else
      link.DisConnect();
    station.onSummary = nullptr;
    ASSERT_FALSE(seen.empty()) << failedTest;
    EXPECT_EQ(seen.back(), 0) << failedTest;
  }
}

TEST_F(Lifecycle, OperatorActions) {
  EXPECT_FALSE(link.TogglePatrol());  // not connected: nothing changes
  EXPECT_FALSE(link.PatrolRunning());
  connect();
  EXPECT_TRUE(link.TogglePatrol());
  EXPECT_TRUE(link.PatrolRunning());
  link.MenuConnect();  // connected: only said
  EXPECT_EQ(station.status.back().text, LangText(shared, Txt::Connected));
  link.MenuDisconnect();
  EXPECT_EQ(link.Phase(), LinkPhase::Idle);
  const std::size_t lines = station.status.size();
  link.MenuDisconnect();  // nothing when not connected
  EXPECT_EQ(station.status.size(), lines);
}

}  // namespace

// A modem that stops answering: the command that got nothing back has the modem asked (F8);
// unanswered, the modem is lost, the cycle keeps what it read and every reading is gone. The
// modem is asked again until it answers, and the link goes on from there.
TEST_F(Lifecycle, SilentModemIsLostAndFoundAgain) {
  connect();
  link.Lifecycle().probeIntervalMs = 0;
  shared.slot(1).heard = Heard::Answering;
  shared.slot(1).AcVoltage = 2300000;
  shared.slot(1).PowerFive = 240;
  std::vector<std::pair<LinkPhase, LinkPhase>> moves;
  QObject::connect(&link, &DeviceLink::phaseChanged,
                   [&](LinkPhase from, LinkPhase to) { moves.emplace_back(from, to); });
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
  link.FiveMinuteTick();
  // The executor ticks every 10 ms: the modem is lost within 2000 ticks (20 s) of the first
  // request it left unanswered.
  int ticks = 0;
  for (; ticks < 2000 && link.Phase() == LinkPhase::Connected; ++ticks) link.ExecutorTick();
  ASSERT_EQ(link.Phase(), LinkPhase::Checking);
  link.ExecutorTick();
  EXPECT_EQ(sent(), "F8 12 34 56 78 FF FF 6B");
  for (; ticks < 2000 && link.Phase() == LinkPhase::Checking; ++ticks) link.ExecutorTick();
  ASSERT_EQ(link.Phase(), LinkPhase::Lost);
  EXPECT_EQ(moves, (std::vector<std::pair<LinkPhase, LinkPhase>>{
                       {LinkPhase::Connected, LinkPhase::Checking},
                       {LinkPhase::Checking, LinkPhase::Lost}}));
  EXPECT_TRUE(link.Queues().AllEmpty());
  EXPECT_EQ(station.cycleBoundaries, QList<QDateTime>{QDateTime(QDate(2026, 6, 15), QTime(12, 5))});
  EXPECT_EQ(shared.slot(1).AcVoltage, 0);
  EXPECT_EQ(shared.slot(1).PowerFive, 0);
  EXPECT_EQ(shared.slot(1).heard, Heard::Silent);
  EXPECT_EQ(station.status.back().colour, LogColour::Red);
  EXPECT_TRUE(station.status.back().text.contains("No answer from ZEL-Modem 12345678"));

  // Nothing is sent but the probe, which the modem answers at last.
  link.EnqueueCommand(QueueId::Manual, StatusRequest("12345678", "4A07"));
  link.ExecutorTick();
  QCoreApplication::processEvents();  // the retry loop's pause ends: the probe goes out
  link.TestTick();
  EXPECT_EQ(sent(), "F8 12 34 56 78 FF FF 6B");
  testFlight().Receive(InSlot("F8 12 34 56 78 FF FF 6B"));
  link.TestTick();
  EXPECT_EQ(link.Phase(), LinkPhase::Connected);
  EXPECT_TRUE(station.status.back().text.startsWith("ZEL-Modem 12345678 answers again"));
  EXPECT_TRUE(ctx().executorTimer.isActive());
  EXPECT_TRUE(ctx().fiveMinuteTimer.isActive());
  link.ExecutorTick();
  EXPECT_EQ(sent(), "F2 12 34 56 78 4A 07 65");
}

// A silent inverter leaves the modem answering: the check passes and the cycle goes on.
TEST_F(Lifecycle, SilentInverterOnlyHasTheModemChecked) {
  connect();
  link.EnqueueCommand(QueueId::Manual, StatusRequest("12345678", "2000"));
  link.EnqueueCommand(QueueId::Manual, StatusRequest("12345678", "D0FF"));
  for (int i = 0; i < 2000 && link.Phase() == LinkPhase::Connected; ++i) link.ExecutorTick();
  ASSERT_TRUE(AnswerModemCheck(link));
  EXPECT_EQ(link.Phase(), LinkPhase::Connected);
  link.ExecutorTick();
  EXPECT_EQ(sent(), "F2 12 34 56 78 D0 FF 65");
}
