#include "LinkFixture.h"

#include <random>

using namespace qzm;
using namespace qzm::test;

namespace {

class ExecutorTest : public LinkFixture {
 protected:
  ExecutorTest() { connect(); }
  const Command f2 = StatusRequest("12345678", "4A07");
  const QString good = StatusAnswer("4A07", 0, {100, 300, 100, 920, 60});
};

TEST_F(ExecutorTest, OneFrameInFlightAnsweredAndDropped) {
  ASSERT_TRUE(link.EnqueueCommand(QueueId::Poll, f2));
  ASSERT_TRUE(link.EnqueueCommand(QueueId::Poll, ChartDataRequest("12345678", "4A07")));
  link.ExecutorTick();
  EXPECT_EQ(st().inProgress, f2);
  EXPECT_EQ(fl().tries, 1);
  EXPECT_TRUE(fl().waiting);
  EXPECT_EQ(link.Io().Sent().AnswerLength(), 29);
  EXPECT_EQ(station.groupTexts(), QStringList{"12345678/4A07...?"});
  ticks(5);  // nothing arrives: the same command stays in flight, no second send
  EXPECT_EQ(fl().tries, 1);

  flight().Receive(InSlot(good));
  link.ExecutorTick();  // answered: dropped, and the next command goes out in the same tick
  EXPECT_EQ(station.groupTexts(), QStringList{"12345678/4A07...Successed!"});
  EXPECT_EQ(link.Queues().Count(QueueId::Poll), 1);
  EXPECT_EQ(st().inProgress.Code(), kCodeChartData);
  EXPECT_EQ(link.Io().Sent().AnswerLength(), 40);
}

TEST_F(ExecutorTest, SilentInverterIsResentOnceThenFaulted) {
  shared.slot(1).DcCurrent = 99;
  link.EnqueueCommand(QueueId::Poll, f2);
  link.ExecutorTick();
  ticks(Executor::kTimeoutTicks);  // first wait runs out
  EXPECT_TRUE(fl().retryDue);
  link.ExecutorTick();  // "Repeat!" replaces the pending line, then the 100 ms pause
  EXPECT_EQ(station.groupTexts(), QStringList{"12345678/4A07...Repeat!"});
  EXPECT_EQ(fl().tries, 1);
  ticks(Executor::kRetryPauseTicks);
  EXPECT_EQ(fl().tries, 2);
  ticks(Executor::kTimeoutTicks);
  EXPECT_TRUE(fl().failed);
  link.ExecutorTick();
  EXPECT_EQ(station.groupTexts(), QStringList{"12345678/4A07...Failed!"});
  EXPECT_EQ(shared.slot(1).InverterStatus, StatusFault);
  EXPECT_EQ(shared.slot(1).DcCurrent, 0);
  EXPECT_TRUE(link.Queues().AllEmpty());
  // Nothing came back at all: before anything else, the modem itself is asked.
  EXPECT_EQ(link.Phase(), LinkPhase::Checking);
  ASSERT_TRUE(AnswerModemCheck(link));
  link.ExecutorTick();
  EXPECT_FALSE(ctx().executorTimer.isActive());  // nothing left to do
}

// An answer that arrives after the time-out, before or during the pause before the resend, is
// still the answer: it is taken and the command is not sent again; a wrong one changes nothing.
TEST_F(ExecutorTest, LateAnswerInsideTheResendPauseIsAccepted) {
  const struct {
    const char* what;
    int pauseTicks;  // pause ticks that pass before the answer arrives
  } cases[] = {{"right after the time-out", 0}, {"inside the pause", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    station.group.clear();
    link.EnqueueCommand(QueueId::Poll, f2);
    link.ExecutorTick();
    ticks(Executor::kTimeoutTicks);
    ASSERT_TRUE(fl().retryDue);
    if (c.pauseTicks > 0) {
      ticks(c.pauseTicks);
      // another inverter's: ignored, the pause goes on
      flight().Receive(InSlot("F2 12 34 56 78 20 00 65"));
      link.ExecutorTick();
      EXPECT_EQ(fl().tries, 1);
    }
    flight().Receive(InSlot(good));
    link.ExecutorTick();
    EXPECT_EQ(fl().tries, 0);
    EXPECT_TRUE(link.Queues().AllEmpty());
    EXPECT_EQ(station.groupTexts(), QStringList{"12345678/4A07...Successed!"});
    ticks(Executor::kRetryPauseTicks);
    EXPECT_TRUE(st().inProgress.isEmpty());  // and no resend went out
  }
}

TEST_F(ExecutorTest, WrongAnswersResendAtOnceThenFail) {
  link.EnqueueCommand(QueueId::Manual, Cmd("F3 12 34 56 78 4A 07 66"));
  link.ExecutorTick();
  flight().Receive(InSlot("F3 12 34 56 78 4A 07 00"));  // not the echo
  link.ExecutorTick();
  EXPECT_EQ(fl().tries, 2);
  EXPECT_TRUE(fl().waiting);
  flight().Receive(InSlot(good.left(20)));
  link.ExecutorTick();
  EXPECT_TRUE(fl().failed);
  link.ExecutorTick();
  EXPECT_EQ(station.status.back().colour, LogColour::Red);
  EXPECT_TRUE(link.Queues().AllEmpty());
}

// What the transports put into the answer slot decides the next step: a bare network prefix is
// "valid" but leaves nothing to judge, so the command goes out again as a first send.
TEST_F(ExecutorTest, ReceivedBytesDecideTheNextStep) {
  shared.iProtocol = ProtoUdp;
  LinkIo& io = link.Io();
  link.EnqueueCommand(QueueId::Poll, f2);
  link.ExecutorTick();
  link.ExecutorTick();
  io.OnReceived(QByteArray::fromHex("FFFFFF"));  // rejected: keeps waiting
  EXPECT_FALSE(flight().HasAnswer());
  EXPECT_TRUE(fl().waiting);
  io.OnReceived(QByteArray::fromHex("515A00"));
  EXPECT_FALSE(flight().HasAnswer());
  EXPECT_FALSE(fl().waiting);
  link.ExecutorTick();
  EXPECT_EQ(fl().tries, 1);
  EXPECT_EQ(fl().ticks, 0);
  EXPECT_TRUE(fl().waiting);

  // A network status answer: prefix removed, nine extra bytes skipped by the decoding.
  io.OnReceived(HexTextToBytes(QString(kNetPrefixText) +
                               StatusAnswer("4A07", 1, {100, 300, 100, 920, 60}, true)));
  EXPECT_EQ(fl().answer.Head(), HexTextToBytes("F2 12 34 56 78 4A 07 75"));
  link.ExecutorTick();
  EXPECT_EQ(shared.slot(1).InverterCalRow, 1);
  EXPECT_TRUE(link.Queues().AllEmpty());
}

// Bytes that arrive while nothing is in flight belong to no command: the next command still
// goes out as a first send and is judged only by what answers it.
TEST_F(ExecutorTest, DataArrivingWhileIdleIsNotTakenForTheNextCommand) {
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"line noise", QByteArray::fromHex("00")},
      {"late status answer of another inverter",
       HexTextToBytes(StatusAnswer("2000", 0, {400, 900, 100, 920, 60}))},
  };
  for (const auto& c : cases) {
    station.group.clear();
    shared.slot(1).DcCurrent = 0;
    link.Io().OnReceived(c.bytes);
    link.EnqueueCommand(QueueId::Poll, f2);
    link.ExecutorTick();
    EXPECT_EQ(fl().tries, 1) << c.what;
    EXPECT_TRUE(fl().waiting) << c.what;
    EXPECT_EQ(station.groupTexts(), QStringList{"12345678/4A07...?"}) << c.what;
    EXPECT_EQ(shared.slot(1).DcCurrent, 0) << c.what;
    link.ClearCommandQueues();
  }
}

TEST_F(ExecutorTest, ManualCommandGoesBeforeRemainingPolls) {
  for (int n = 1; n <= 3; ++n)
    link.EnqueueCommand(QueueId::Poll, StatusRequest("12345678", shared.slot(n).InverterID));
  link.ExecutorTick();
  link.EnqueueCommand(QueueId::Manual, Cmd("F4 12 34 56 78 20 00 67"));
  flight().Receive(InSlot(good));
  link.ExecutorTick();
  EXPECT_EQ(st().inProgress.Text(), "F4 12 34 56 78 20 00 67");
  EXPECT_EQ(st().queueInProgress, QueueId::Manual);
  EXPECT_TRUE(link.OperatorBusy());
}

TEST_F(ExecutorTest, NothingHappensWhileDisconnectedOrWithoutModem) {
  for (bool connected : {false, true}) {
    st().phase = connected ? LinkPhase::Connected : LinkPhase::Idle;
    shared.ModemID = connected ? "" : "12345678";
    link.EnqueueCommand(QueueId::Poll, f2);
    ticks(3);
    EXPECT_TRUE(st().inProgress.isEmpty());
  }
  EXPECT_EQ(link.Queues().Count(QueueId::Poll), 2);  // kept
}

// Clearing the queues abandons the command in flight, so it cannot later drop the head of a
// command queued after the clearing.
TEST_F(ExecutorTest, ClearedQueuesLeaveNoCommandInFlight) {
  link.EnqueueCommand(QueueId::Poll, f2);
  link.ExecutorTick();
  link.ClearCommandQueues();
  const Command next = ChartDataRequest("12345678", "2000");
  link.EnqueueCommand(QueueId::Poll, next);
  flight().Receive(InSlot(good));  // a late answer to the abandoned command
  link.ExecutorTick();
  link.ExecutorTick();
  EXPECT_EQ(st().inProgress, next);
  EXPECT_EQ(link.Queues().Head(QueueId::Poll), next);
}

TEST_F(ExecutorTest, IdleExecutorStopsItsTimer) {
  link.EnqueueCommand(QueueId::Manual, Cmd("   "));  // nothing stored, but the timer starts
  EXPECT_TRUE(ctx().executorTimer.isActive());
  link.ExecutorTick();
  EXPECT_FALSE(ctx().executorTimer.isActive());
}

TEST_F(ExecutorTest, QueueCapacityAndTaskLabels) {
  for (int i = 0; i < CommandQueues::kCapacity; ++i)
    ASSERT_TRUE(link.EnqueueCommand(QueueId::Patrol, f2));
  EXPECT_FALSE(link.EnqueueCommand(QueueId::Patrol, f2));
  EXPECT_FALSE(link.EnqueueCommand(QueueId::Manual, Cmd("   ")));
  link.EnqueueCommand(QueueId::Manual, Cmd("F1 12 34 56 78 4A 07 32"));
  link.ExecutorTick();
  EXPECT_TRUE(station.taskBusy);
  // The queue label counts the waiting commands besides the one in progress.
  link.Context().queues.DropHead(QueueId::Patrol);
  EXPECT_EQ(link.Queues().Count(QueueId::Patrol), 999);
  link.ClearCommandQueues();
  EXPECT_TRUE(link.Queues().AllEmpty());
  EXPECT_FALSE(station.taskBusy);
}

// Random bytes arriving while a cycle runs never crash the executor nor lose queued commands:
// the cycle runs to its end with every command settled.
TEST_F(ExecutorTest, FuzzAnswersDuringACycle) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255), len(0, 30), coin(0, 9);
  for (int n = 1; n <= 3; ++n) {
    link.EnqueueCommand(QueueId::Poll, StatusRequest("12345678", shared.slot(n).InverterID));
    link.EnqueueCommand(QueueId::Poll, ChartDataRequest("12345678", shared.slot(n).InverterID));
  }
  int guard = 0;
  while (!link.Queues().AllEmpty() && ++guard < 100000) {
    if (coin(rng) == 0) {
      QByteArray bytes;
      const int n = len(rng);
      for (int k = 0; k < n; ++k) bytes.append(static_cast<char>(byte(rng)));
      if (coin(rng) < 3) bytes = HexTextToBytes(good).left(n);
      link.Io().OnReceived(bytes);
    }
    link.ExecutorTick();
  }
  EXPECT_TRUE(link.Queues().AllEmpty());
  EXPECT_TRUE(st().inProgress.isEmpty());
}

}  // namespace
