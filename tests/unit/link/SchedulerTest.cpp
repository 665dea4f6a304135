#include "LinkFixture.h"
#include "link/PollScheduler.h"

using namespace qzm;
using namespace qzm::test;

namespace {

class Scheduler : public LinkFixture {
 protected:
  Scheduler() { connect(); }
  QStringList poll() const {
    QStringList texts;
    for (const Command& c : link.Queues().Entries(QueueId::Poll)) texts << c.Text();
    return texts;
  }
};

TEST_F(Scheduler, FiveMinuteCycleAtTheBoundaryOnly) {
  link.FiveMinuteTick();  // 12:03: not a boundary
  EXPECT_TRUE(poll().isEmpty());
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
  link.FiveMinuteTick();
  EXPECT_EQ(poll(), (QStringList{"F2 12 34 56 78 4A 07 65", "F5 12 34 56 78 4A 07 68",
                                 "F2 12 34 56 78 20 00 65", "F5 12 34 56 78 20 00 68",
                                 "F2 12 34 56 78 D0 FF 65", "F5 12 34 56 78 D0 FF 68"}));
  EXPECT_TRUE(ctx().executorTimer.isActive());
  clock.advance(30 * 1000);
  link.FiveMinuteTick();  // same minute: not repeated
  EXPECT_EQ(poll().size(), 6);
}

// A full plant without the patrol puts 1998 commands into the poll queue; all must fit, or
// the last inverter is never read and the cycle never records.
TEST_F(Scheduler, FullPlantCycleFitsThePollQueue) {
  for (int n = 1; n <= kMaxInverters; ++n)
    shared.slot(n).InverterID = QStringLiteral("%1").arg(0x2000 + n, 4, 16, QLatin1Char('0'));
  shared.MaxInverterNum = kMaxInverters;
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
  link.FiveMinuteTick();
  EXPECT_EQ(poll().size(), 2 * kMaxInverters);
  EXPECT_EQ(poll().last(), "F5 12 34 56 78 23 E7 68");
}

// One cycle at a time: a boundary that comes while a cycle runs waits for it, and of several
// such boundaries only the newest waits; a cycle that does not fit the queue whole is not
// started (it would never reach its last read).
TEST_F(Scheduler, BoundariesDuringACycleWaitAndAFullQueueIsNeverIgnored) {
  const auto at = [&](int h, int m) {
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(h, m)));
    link.FiveMinuteTick();
  };
  at(12, 5);
  at(12, 10);
  at(12, 15);
  EXPECT_EQ(poll().size(), 6);
  EXPECT_EQ(st().runningCycle, QDateTime(QDate(2026, 6, 15), QTime(12, 5)));
  EXPECT_EQ(st().pendingCycle, QDateTime(QDate(2026, 6, 15), QTime(12, 15)));
  EXPECT_EQ(station.statusTexts(),
            QStringList{"Cycle 12:10 missed: the cycle of 12:05 was still running."});

  link.ClearCommandQueues();
  EXPECT_FALSE(st().pendingCycle.isValid());
  for (int n = 0; n < CommandQueues::kPollCapacity - 5; ++n)
    link.EnqueueCommand(QueueId::Poll, StatusRequest("12345678", "4A07"));
  at(12, 20);
  EXPECT_EQ(poll().size(), CommandQueues::kPollCapacity - 5);
  EXPECT_FALSE(st().runningCycle.isValid());
  EXPECT_EQ(station.statusTexts().last(), "Cycle 12:20 missed: the poll queue is full.");
}

TEST_F(Scheduler, FiveMinuteCycleVariants) {
  const struct {
    const char* what;
    bool connected, patrol;
    QTime at;
    int commands;
  } cases[] = {
      {"patrol running: chart data only", true, true, QTime(12, 10), 3},
      {"disconnected at the boundary: skipped", false, false, QTime(12, 10), 0},
      {"before the operating hours", true, false, QTime(5, 55), 0},
      {"at the end hour", true, false, QTime(20, 0), 0},
      {"first hour", true, false, QTime(6, 0), 6},
  };
  for (const auto& c : cases) {
    link.ClearCommandQueues();
    st().phase = c.connected ? LinkPhase::Connected : LinkPhase::Idle;
    st().patrolRunning = c.patrol;
    shared.LastSaveMinute = -1;
    clock.set(QDateTime(QDate(2026, 6, 15), c.at));
    link.FiveMinuteTick();
    EXPECT_EQ(poll().size(), c.commands) << c.what;
  }
}

TEST_F(Scheduler, PatrolStepsOnlyWhenTheQueuesAreEmpty) {
  link.SetPatrol(true);
  EXPECT_TRUE(ctx().patrolTimer.isActive());
  for (int i = 0; i < 50; ++i) link.PatrolTick();
  EXPECT_TRUE(link.Queues().AllEmpty());
  link.PatrolTick();  // the 51st tick is a step
  EXPECT_EQ(link.Queues().Head(QueueId::Patrol).Text(), "F2 12 34 56 78 4A 07 65");
  EXPECT_EQ(st().patrolPos, 1);

  for (int i = 0; i < 51; ++i) link.PatrolTick();  // a command is queued: no second one
  EXPECT_EQ(link.Queues().Count(QueueId::Patrol), 1);

  // The answer moves the highlight to the tile and advances to the next flagged inverter.
  shared.slot(2).PatrolFlag = false;
  link.ExecutorTick();
  EXPECT_TRUE(link.HighlightOn());
  flight().Receive(InSlot(StatusAnswer("4A07", 0, {1, 1, 1, 920, 60})));
  link.ExecutorTick();
  EXPECT_FALSE(link.HighlightOn());
  EXPECT_EQ(link.HighlightSlot(), 1);
  EXPECT_EQ(st().patrolPos, 3);
  for (int i = 0; i < 51; ++i) link.PatrolTick();
  EXPECT_EQ(link.Queues().Head(QueueId::Patrol).Text(), "F2 12 34 56 78 D0 FF 65");
}

TEST_F(Scheduler, PatrolWithNothingFlaggedStopsItsTimer) {
  for (int n = 1; n <= 3; ++n) shared.slot(n).PatrolFlag = false;
  link.SetPatrol(true);
  for (int i = 0; i < 51; ++i) link.PatrolTick();
  EXPECT_EQ(st().patrolPos, -1);
  link.PatrolTick();
  EXPECT_FALSE(ctx().patrolTimer.isActive());
  EXPECT_TRUE(link.PatrolRunning());  // still shown as on until switched off
  EXPECT_TRUE(link.Queues().AllEmpty());
}

TEST_F(Scheduler, PatrolOutsideTheOperatingHoursQueuesNothing) {
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(21, 0)));
  link.SetPatrol(true);
  for (int i = 0; i < 200; ++i) link.PatrolTick();
  EXPECT_TRUE(link.Queues().AllEmpty());
  EXPECT_FALSE(link.HighlightOn());
}

}  // namespace

namespace {

// The cycle's end reports the inverters that answered it: one that was Off and stayed silent
// is Off still, but it did not answer.
TEST_F(Scheduler, CycleEndCountsTheInvertersThatAnsweredIt) {
  shared.slot(2).InverterStatus = StatusOff;
  int answered = -1;
  QObject::connect(&link, &DeviceLink::cycleEnded, [&](const QDateTime&, int n) { answered = n; });
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
  link.FiveMinuteTick();
  for (int guard = 0; guard < 5000 && answered < 0; ++guard) {
    link.ExecutorTick();
    if (AnswerModemCheck(link)) continue;
    const QString id = st().inProgress.Inverter();
    if (st().inProgress.isEmpty() || !fl().waiting || id == "2000") continue;
    flight().Receive(InSlot(
        st().inProgress.Code() == kCodeChartData
            ? ChartAnswer(id, 0, {{{100, 920}, {100, 920}, {100, 920}, {100, 920}, {100, 920}}})
            : StatusAnswer(id, 0, {500, 300, 100, 920, 60})));
  }
  EXPECT_EQ(answered, 2);
  EXPECT_EQ(shared.slot(2).InverterStatus, StatusOff);
}

}  // namespace
