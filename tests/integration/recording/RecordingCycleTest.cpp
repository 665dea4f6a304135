// Polling cycles recorded by the real recorder on real year files: every five-minute interval's
// energy is written exactly once, under its own boundary, whatever cuts a cycle short.

#include "LinkFixture.h"
#include "StorageFixture.h"
#include "station/PlantModel.h"
#include "support/DatabaseProbe.h"

namespace qzm::test {
namespace {

constexpr auto kSamples = std::array<std::pair<int, int>, 5>{
    {{100, 920}, {120, 920}, {140, 920}, {160, 920}, {180, 920}}};

class RecordingCycle : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    ASSERT_TRUE(settings->LoadSettings());
    SetUpSmallPlant(state);
    state.iProtocol = ProtoSerial;
    plant = std::make_unique<PlantModel>(state, clock, ui.Ui(), *recorder);
    link = std::make_unique<DeviceLink>(state, clock, LinearCalibration(), ui.Ui(), *plant);
    link->Context().st.phase =
        LinkPhase::Connected;  // no transport: the test puts the answers in place
  }
  void TearDown() override {
    link.reset();
    StorageTest::TearDown();
  }

  LinkState& st() { return link->Context().st; }
  InFlight& flight() { return link->CommandFlight(); }

  void At(int h, int m, int s = 0, int ms = 0) {
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(h, m, s, ms)));
  }
  void StartCycle(int h, int m) {
    At(h, m);
    link->FiveMinuteTick();
  }

  // Answers the commands in flight, one per executor tick, until the link is idle or
  // `chartReads` chart-data reads have been answered; `silent` never answers.
  void Answer(int chartReads = -1, const QString& silent = {}) {
    int answered = 0;
    for (int guard = 0; guard < 5000; ++guard) {
      link->ExecutorTick();
      if (AnswerModemCheck(*link)) continue;
      if (st().inProgress.isEmpty()) return;
      const QString id = st().inProgress.Inverter();
      const bool chart = st().inProgress.Code() == kCodeChartData;
      if (chart && answered == chartReads) return;
      // a silent one runs into its time-outs
      if (!flight().state().waiting || id == silent) continue;
      flight().Receive(InSlot(chart ? ChartAnswer(id, 0, kSamples)
                                    : StatusAnswer(id, 0, {500, 300, 100, 920, 60})));
      answered += chart ? 1 : 0;
    }
    ADD_FAILURE() << "the cycle did not end";
  }

  struct Recorded {
    int history = 0;
    int totals = 0;
    double historyKwh = 0;
    double totalKwh = 0;
  };
  Recorded RowsAt(int h, int m) {
    const QDateTime t(QDate(2026, 6, 15), QTime(h, m));
    Recorded r;
    const auto history = Rows(
        YearFile(2026),
        "SELECT COUNT(*), COALESCE(SUM(MIPOWERKWHFIVE), 0) FROM DETAILHISTORY WHERE MIDATE = ?",
        {t});
    const auto totals = Rows(
        YearFile(2026),
        "SELECT COUNT(*), COALESCE(SUM(MIPOWERKWHFIVE), 0) FROM TOTALPOWER WHERE MIDATE = ?", {t});
    r.history = history[0][0].toInt();
    r.historyKwh = history[0][1].toDouble();
    r.totals = totals[0][0].toInt();
    r.totalKwh = totals[0][1].toDouble();
    return r;
  }
  int AllRows(const char* table) {
    return Rows(YearFile(2026), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))[0][0].toInt();
  }

  std::unique_ptr<PlantModel> plant;
  std::unique_ptr<DeviceLink> link;
};

TEST_F(RecordingCycle, DisconnectAndExitRecordEachIntervalOnce) {
  const struct Case {
    const char* what;
    int hour;
    int chartReads;   // answered before the cut; -1: the cycle ends
    QTime cut;        // when the disconnect comes
    int historyRows;  // rows at the cycle's boundary
    int totalRows;
  } cases[] = {
      {"ended in the boundary minute", 8, -1, QTime(8, 0, 50), 3, 1},
      {"ended a minute later", 9, -1, QTime(9, 1, 32), 3, 1},
      {"cut short with 2 of 3 answered", 10, 2, QTime(10, 2), 2, 1},
      {"cut short before any answer", 11, 0, QTime(11, 2), 0, 0},
  };
  double live = state.PlantKwhAll;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st().phase = LinkPhase::Connected;
    StartCycle(c.hour, 0);
    const double before = state.PlantKwhAll;
    clock.set(QDateTime(QDate(2026, 6, 15), c.cut));
    Answer(c.chartReads);
    link->DisConnect();
    ASSERT_TRUE(recorder->Flush());
    const double cycleKwh = state.PlantKwhAll - before;
    live = state.PlantKwhAll;

    const Recorded r = RowsAt(c.hour, 0);
    EXPECT_EQ(r.history, c.historyRows);
    EXPECT_EQ(r.totals, c.totalRows);
    EXPECT_NEAR(r.historyKwh, cycleKwh, 1e-9);
    EXPECT_NEAR(r.totalKwh, cycleKwh, 1e-9);
  }
  // Nothing else was written (no zero rows at the cut minutes), and the totals of the next
  // start are the sum of the intervals the station counted.
  EXPECT_EQ(AllRows("TOTALPOWER"), 3);
  EXPECT_EQ(AllRows("DETAILHISTORY"), 8);
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_NEAR(state.PlantKwhDay, live, 1e-9);
}

TEST_F(RecordingCycle, ConnectAndDisconnectBeforeAnyCycleWritesNothing) {
  At(10, 7);
  link->DisConnect();
  st().phase = LinkPhase::Connected;
  At(10, 8);
  link->DisConnect();
  EXPECT_EQ(AllRows("TOTALPOWER"), 0);
  EXPECT_EQ(AllRows("DETAILHISTORY"), 0);
}

TEST_F(RecordingCycle, EveryBoundaryIsPolledOnceAndRecordedUnderItsOwnTime) {
  // The 10:00 cycle's last answer lands just after 10:05:00, before the next second's tick.
  StartCycle(10, 0);
  At(10, 5, 0, 300);
  Answer();
  At(10, 5, 0, 900);
  link->FiveMinuteTick();
  ASSERT_EQ(link->Queues().Count(QueueId::Poll), 6) << "the 10:05 boundary was skipped";
  At(10, 6);
  Answer();

  // The 10:10 cycle runs past 10:15: the next one waits for it and keeps its own time.
  StartCycle(10, 10);
  Answer(2);
  At(10, 15);
  link->FiveMinuteTick();
  At(10, 15, 30);
  link->FiveMinuteTick();  // the same boundary is not polled twice
  EXPECT_EQ(link->Queues().Count(QueueId::Poll), 1) << "only the F5 in flight";
  At(10, 17);
  Answer();
  link->FiveMinuteTick();  // the waiting boundary starts as soon as its predecessor ended
  EXPECT_EQ(link->Queues().Count(QueueId::Poll), 6);
  Answer();
  for (int m : {0, 5, 10, 15}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(RowsAt(10, m).history, 3);
    EXPECT_EQ(RowsAt(10, m).totals, 1);
  }
  EXPECT_EQ(AllRows("TOTALPOWER"), 4);
  // The last save line names the last cycle (the status list's line follows it).
  const auto saved = std::find_if(ui.log.rbegin(), ui.log.rend(), [](const auto& line) {
    return line.text.contains("historical data");
  });
  ASSERT_NE(saved, ui.log.rend());
  EXPECT_TRUE(saved->text.endsWith(":[2026-06-15 10:15]")) << saved->text;
}

// Dawn at full size: the operating window opens before the inverters wake, so the first
// cycles are full of time-outs and each runs past the next boundary.
TEST_F(RecordingCycle, OverrunningCyclesAtDawnRecordEveryIntervalUnderItsOwnBoundary) {
  constexpr int kInverters = 400;
  constexpr int kAsleep = 30;  // the first inverters, silent in the first two cycles
  state.ResetInverters();
  for (int n = 1; n <= kInverters; ++n) {
    const QString id = QStringLiteral("2%1").arg(n, 3, 16, QLatin1Char('0')).toUpper();
    state.slot(n).InverterID = id;
    state.slot(n).InverterModel = ModelOfID(id);
  }
  state.MaxInverterNum = kInverters;
  QList<QDateTime> ended;
  QObject::connect(link.get(), &DeviceLink::cycleEnded,
                   [&](const QDateTime& boundary, int) { ended << boundary; });

  // The station as its timers run it: the executor every 10 ms, the poll every second; the
  // answer of an awake inverter is there by the next executor tick.
  At(6, 0);
  const QDateTime until(QDate(2026, 6, 15), QTime(6, 21));
  while (clock.now() < until) {
    const QDateTime now = clock.now().addMSecs(10);
    clock.set(now);
    if (now.time().msec() == 0) link->FiveMinuteTick();
    link->ExecutorTick();
    if (AnswerModemCheck(*link)) continue;
    if (st().inProgress.isEmpty() || !flight().state().waiting) continue;
    const QString id = st().inProgress.Inverter();
    if (ended.size() < 2 && FindInverter(state, id) <= kAsleep) continue;
    flight().Receive(InSlot(st().inProgress.Code() == kCodeChartData
                                ? ChartAnswer(id, 0, kSamples)
                                : StatusAnswer(id, 0, {500, 300, 100, 920, 60})));
  }
  link->DisConnect();

  // 06:00 ran to 06:06, 06:05 (started then) past 06:10, which followed it; none of them
  // was cut short or stamped with another cycle's time.
  const QList<QDateTime> expected = {
      QDateTime(QDate(2026, 6, 15), QTime(6, 0)), QDateTime(QDate(2026, 6, 15), QTime(6, 5)),
      QDateTime(QDate(2026, 6, 15), QTime(6, 10)), QDateTime(QDate(2026, 6, 15), QTime(6, 15)),
      QDateTime(QDate(2026, 6, 15), QTime(6, 20))};
  EXPECT_EQ(ended, expected);
  for (const QDateTime& b : expected) {
    SCOPED_TRACE(b.toString().toStdString());
    const Recorded r = RowsAt(b.time().hour(), b.time().minute());
    EXPECT_EQ(r.history, kInverters);
    EXPECT_EQ(r.totals, 1);
    EXPECT_NEAR(r.historyKwh, r.totalKwh, 1e-9);
  }
  EXPECT_EQ(AllRows("TOTALPOWER"), 5);

  const double history =
      Rows(YearFile(2026), "SELECT SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY")[0][0].toDouble();
  const double days =
      Rows(YearFile(2026), "SELECT SUM(MIPOWERKWH) FROM DAYENERGY")[0][0].toDouble();
  const double list =
      Rows(install.SysDBFileName, "SELECT SUM(MIPOWERKWHDAY) FROM DETAILLIST")[0][0].toDouble();
  EXPECT_GT(history, 0);
  EXPECT_NEAR(days, history, 1e-6);
  EXPECT_NEAR(state.PlantKwhDay, history, 1e-6);
  EXPECT_NEAR(list, history, 1e-6);
}

TEST_F(RecordingCycle, ManualChartReadShowsValuesButAddsNoEnergyAndRecordsNothing) {
  StartCycle(12, 0);
  Answer();
  const double day = state.PlantKwhDay;
  const double last = state.slot(3).KwhDay;
  const int history = AllRows("DETAILHISTORY");
  for (int press = 0; press < 2; ++press) {
    ASSERT_TRUE(link->EnqueueCommand(QueueId::Manual, ChartDataRequest("12345678", "D0FF")));
    link->ExecutorTick();
    flight().Receive(InSlot(ChartAnswer("D0FF", 0, kSamples)));
    link->ExecutorTick();
    EXPECT_TRUE(st().inProgress.isEmpty());
  }
  EXPECT_EQ(state.PlantKwhDay, day);
  EXPECT_EQ(state.slot(3).KwhDay, last);
  EXPECT_EQ(AllRows("DETAILHISTORY"), history);
  EXPECT_EQ(AllRows("TOTALPOWER"), 1);

  // A manual read between the poll's read of 4A07 and the cycle's rows leaves the reading
  // that waits for its row alone.
  StartCycle(12, 5);
  Answer(1);  // 4A07 read; the chart read of 2000 in flight
  ASSERT_TRUE(link->EnqueueCommand(QueueId::Manual, ChartDataRequest("12345678", "4A07")));
  flight().Receive(InSlot(ChartAnswer("2000", 0, kSamples)));
  link->ExecutorTick();
  ASSERT_EQ(st().queueInProgress, QueueId::Manual);
  flight().Receive(InSlot(
      ChartAnswer("4A07", 0, {{{300, 920}, {300, 920}, {300, 920}, {300, 920}, {300, 920}}})));
  link->ExecutorTick();
  Answer();
  const auto energyOf4A07 = [&](int m) {
    return Rows(YearFile(2026),
                "SELECT MIPOWERKWHFIVE FROM DETAILHISTORY WHERE MIID = '4A07' AND MIDATE = ?",
                {QDateTime(QDate(2026, 6, 15), QTime(12, m))})[0][0]
        .toDouble();
  };
  EXPECT_EQ(energyOf4A07(5), energyOf4A07(0));
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_NEAR(state.PlantKwhDay, RowsAt(12, 0).historyKwh + RowsAt(12, 5).historyKwh, 1e-9);
}

TEST_F(RecordingCycle, LastInvertersFailedReadIsRecordedAsFault) {
  StartCycle(10, 0);
  Answer(-1, "D0FF");
  const auto rows = Rows(YearFile(2026),
                         "SELECT MISTATUS, MIPOWERKWHFIVE, MIPOWERADC FROM DETAILHISTORY "
                         "WHERE MIID = 'D0FF'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].toInt(), StatusFault);
  EXPECT_EQ(rows[0][1].toDouble(), 0.0);
  EXPECT_EQ(rows[0][2].toDouble(), 0.0);
}

}  // namespace
}  // namespace qzm::test
