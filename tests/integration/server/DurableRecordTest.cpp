// The record of every poll cycle outlives a server that goes away: stopped for some cycles,
// killed in the middle of a write, frozen. Polling never waits for the database, the station
// says when the history is behind, and once the server answers again every cycle is in the
// history once, the plant rows summing it, the file sound.

#include <signal.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <functional>

#include "ServerStation.h"
#include "core/RollOver.h"
#include "station/RecordingWatch.h"
#include "support/DatabaseProbe.h"
#include "support/PlantCycles.h"
#include "support/WholeHistory.h"

namespace qzm::test {
namespace {

// A hand-over to the recording's threads: no database round trip fits in it.
constexpr qint64 kAtOnceMs = 20;

class DurableRecord : public ServerStation {
 protected:
  void SetUp() override {
    ServerStation::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    PrepareServer();
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
    station = std::make_unique<Stack>(home_.path(), clock, false, WriterPauses{50, 500});
    ASSERT_TRUE(station->settings->LoadSettings()) << station->settings->LastError.toStdString();
    station->state.DayChartFrom = 0;
    station->state.DayChartTo = 24;
  }

  // The server serves the whole program: it answers again for the next test, whatever
  // this one left it in.
  void TearDown() override {
    if (frozen_) Signal(SIGCONT);
    station.reset();
    if (down_) StartServer();
  }

  void Signal(int signal) {
    const qint64 pid = Server().Pid();
    ASSERT_GT(pid, 0) << "the server does not run";
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), signal), 0);
    if (signal == SIGSTOP || signal == SIGCONT) frozen_ = signal == SIGSTOP;
    if (signal == SIGKILL) down_ = true;
  }
  // Ended as its service would be; a server that holds on to its attachments past the
  // grace is killed.
  void StopServer() {
    Server().Stop(2000);
    down_ = true;
  }
  void StartServer() {
    QString error;
    ASSERT_TRUE(Server().Restart(&error)) << error.toStdString();
    down_ = false;
  }

  void Plant(int inverters) {
    SetUpPlant(station->state, inverters);
    ASSERT_TRUE(station->settings->SaveInverterList())
        << station->settings->LastError.toStdString();
    inverters_ = inverters;
  }

  // One poll cycle at the clock's boundary, handed to the recording; the clock then moves on
  // to the next boundary. How long the hand-over took.
  qint64 Cycle() {
    const QDateTime boundary = clock.now();
    RollOverTotals(station->state, boundary.date());
    AnswerCycle(station->state, static_cast<int>(stamps_.size()) + 1);
    QElapsedTimer took;
    took.start();
    station->recorder->SaveCycle(boundary);
    station->recorder->SaveMStatus();
    const qint64 ms = took.elapsed();
    stamps_.push_back(boundary);
    clock.advance(5 * 60 * 1000);
    return ms;
  }

  bool Written() {
    const bool written = station->recorder->Flush(30000);
    QCoreApplication::processEvents();  // the writer's log lines
    return written;
  }
  RecordingState State() const { return station->recorder->State(); }

  static bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > ms) return false;
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    return true;
  }

  QString YearFile() const {
    return Server().Server() + QLatin1Char(':') + QDir(folder_).filePath("2026.fdb");
  }

  void ExpectWholeHistory() {
    qzm::test::ExpectWholeHistory([&](const QString& sql) { return ServerRows("2026.fdb", sql); },
                                  stamps_, inverters_);
  }

  // gfix's full validation, run by the server once the station has let go of the file.
  void ExpectSoundFile() {
    station.reset();
    QString report;
    EXPECT_TRUE(ValidateDatabase(YearFile(), &report, Server().Password())) << report.toStdString();
  }

  std::unique_ptr<Stack> station;

 private:
  std::vector<QDateTime> stamps_;
  int inverters_ = 0;
  bool down_ = false;
  bool frozen_ = false;
};

// A test's own attachment to the year file, as SYSDBA through the server.
class Attachment {
 public:
  Attachment(const QString& database, const QString& password, const QString& name) : name_(name) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db_.setDatabaseName(database);
    db_.setUserName(QStringLiteral("SYSDBA"));
    db_.setPassword(password);
    EXPECT_TRUE(db_.open()) << db_.lastError().text().toStdString();
  }
  ~Attachment() {
    db_.rollback();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
  }
  QSqlDatabase& db() { return db_; }

 private:
  QString name_;
  QSqlDatabase db_;
};

// Stopped for one cycle, then for three: the cycles wait in the journal while the writer
// tries again on fresh attachments, and the history is whole once the server is back.
TEST_F(DurableRecord, AServerStoppedForCyclesGetsEveryOneOnceItRunsAgain) {
  Plant(3);
  Cycle();
  ASSERT_TRUE(Written());
  for (int away : {1, 3}) {
    SCOPED_TRACE(testing::Message() << "stopped for " << away << " cycle(s)");
    StopServer();
    for (int i = 0; i < away; ++i) EXPECT_LT(Cycle(), kAtOnceMs);
    // Tried and failed: the reason is there for the operator, the cycles are in the journal.
    EXPECT_TRUE(WaitFor([&] { return !State().error.isEmpty() && State().inMemory == 0; }));
    EXPECT_EQ(State().waiting, away);
    EXPECT_GT(QFileInfo(station->install.JournalFileName).size(), 0);

    StartServer();
    ASSERT_TRUE(Written()) << State().error.toStdString();
    EXPECT_TRUE(State().error.isEmpty());
    Cycle();
    ASSERT_TRUE(Written());
    ExpectWholeHistory();
  }
  ExpectSoundFile();
}

// Killed (SIGKILL) while the writer is inside a 999-inverter record: half of its rows are
// in the server's transaction, none committed. Started again on the same files, the server
// gets the whole record from the writer's next try, and nothing of the cut one stays.
TEST_F(DurableRecord, AServerKilledInTheMiddleOfAWriteGetsTheWholeRecordAfterItsRestart) {
  constexpr int kInverters = 999;
  Plant(kInverters);
  Cycle();
  ASSERT_TRUE(Written());
  {
    // The day row of inverter 500 held by a transaction of the test's: the writer stops at
    // that inverter's row, 499 rows into its transaction, until the server dies.
    Attachment blocker(YearFile(), Server().Password(), "blocker");
    ASSERT_TRUE(blocker.db().transaction());
    QSqlQuery hold(blocker.db());
    ASSERT_TRUE(
        hold.prepare("UPDATE MIDAYENERGY SET MIROWS = MIROWS WHERE MIDAY = ? AND MIID = ?"));
    hold.addBindValue(QDate(2026, 6, 15));
    hold.addBindValue(station->state.slot(500).InverterID);
    ASSERT_TRUE(hold.exec()) << hold.lastError().text().toStdString();
    ASSERT_EQ(hold.numRowsAffected(), 1);

    EXPECT_LT(Cycle(), kAtOnceMs);
    Attachment monitor(YearFile(), Server().Password(), "monitor");
    const auto inserted = [&] {
      QSqlQuery q(monitor.db());
      q.exec(
          "SELECT MAX(R.MON$RECORD_INSERTS) FROM MON$TRANSACTIONS T JOIN MON$RECORD_STATS R "
          "ON R.MON$STAT_ID = T.MON$STAT_ID WHERE T.MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
      return q.next() ? q.value(0).toInt() : 0;
    };
    ASSERT_TRUE(WaitFor([&] { return inserted() >= 499; })) << "the writer never got that far";
    Signal(SIGKILL);
  }
  EXPECT_LT(Cycle(), kAtOnceMs);  // polled while the server is away
  EXPECT_TRUE(WaitFor([&] { return !State().error.isEmpty(); }));

  StartServer();
  ASSERT_TRUE(Written()) << State().error.toStdString();
  Cycle();
  ASSERT_TRUE(Written());
  ExpectWholeHistory();
  ExpectSoundFile();
}

// Frozen (SIGSTOP) for two cycles: the writer hangs inside the database client, but the cycles
// are handed over at once, and once a record has waited longer than the watch allows, the
// history is behind; SIGCONT lets everything in, and the watch says the history caught up.
TEST_F(DurableRecord, AFrozenServerNeverHoldsUpPollingAndTheHistoryIsBehindUntilItThaws) {
  constexpr qint64 kStuckMs = 300;  // the station's 30 s, shortened
  Plant(3);
  Cycle();
  ASSERT_TRUE(Written());
  RecordingWatch watch(*station->recorder, station->state, station->ui, station->ui, kStuckMs);
  watch.Check();
  EXPECT_FALSE(watch.Status().behind);

  Signal(SIGSTOP);
  const QDateTime firstFrozen = clock.now();
  for (int i = 0; i < 2; ++i) EXPECT_LT(Cycle(), kAtOnceMs);
  watch.Check();
  EXPECT_FALSE(watch.Status().behind) << "behind before a record could be late";
  EXPECT_TRUE(WaitFor([&] {
    watch.Check();
    return watch.Status().behind;
  }));
  EXPECT_EQ(watch.Status().waiting, 2);
  EXPECT_EQ(watch.Status().oldest, firstFrozen);
  EXPECT_TRUE(State().error.isEmpty()) << "nothing failed: the server only did not answer";
  ASSERT_FALSE(station->ui.log.empty());
  EXPECT_EQ(station->ui.log.back().colour, LogColour::Red);

  Signal(SIGCONT);
  ASSERT_TRUE(Written()) << State().error.toStdString();
  watch.Check();
  EXPECT_FALSE(watch.Status().behind);
  EXPECT_EQ(station->ui.log.back().colour, LogColour::Green);
  Cycle();
  ASSERT_TRUE(Written());
  ExpectWholeHistory();
  ExpectSoundFile();
}

}  // namespace
}  // namespace qzm::test
