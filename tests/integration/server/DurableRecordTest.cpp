// The record of every poll cycle outlives a server that goes away: stopped for some cycles,
// killed in the middle of a write, frozen. Polling never waits for the database, the station
// says when the history is behind, and once the server answers again every cycle is in the
// history once, the plant rows summing it, the file sound.

#include <signal.h>

#include <QSqlError>
#include <QSqlQuery>

#include "ServerStation.h"
#include "station/RecordingWatch.h"
#include "support/CheckedBuild.h"
#include "support/DatabaseProbe.h"
#include "support/Eventually.h"
#include "support/PlantCycles.h"
#include "support/WholeHistory.h"

namespace qzm::test {
namespace {

// A hand-over to the recording's threads: no database round trip fits in it.
constexpr qint64 kAtOnceMs = 20 * kCheckedSlowdown;

class DurableRecord : public ServerStation {
 protected:
  void SetUp() override {
    ServerStation::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    PrepareServer();
  }

  // The server serves the whole program: it answers again for the next test, whatever
  // this one left it in.
  void TearDown() override {
    if (frozen_) Signal(SIGCONT);
    station.reset();
    if (down_) StartServer();
  }

  // The station started at `at` on a plant of `inverters`, its first cycle recorded.
  void StartStation(const QDateTime& at, int inverters) {
    clock.set(at);
    station = std::make_unique<Stack>(home_.path(), clock, false, WriterPauses{50, 500});
    ASSERT_TRUE(station->settings->LoadSettings()) << station->settings->LastError.toStdString();
    station->state.DayChartFrom = 0;
    station->state.DayChartTo = 24;
    SetUpPlant(station->state, inverters);
    ASSERT_TRUE(station->settings->SaveInverterList())
        << station->settings->LastError.toStdString();
    inverters_ = inverters;
    polled_ = std::make_unique<PolledCycles>(station->state, clock);
    Cycle();
    ASSERT_TRUE(Written()) << State().error.toStdString();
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

  // One poll cycle; how long the hand-over to the recording took.
  qint64 Cycle() { return polled_->Poll(*station->recorder); }
  bool Written() {
    const bool written = station->recorder->Flush(30000);
    QCoreApplication::processEvents();  // the writer's log lines
    return written;
  }
  RecordingState State() const { return station->recorder->State(); }

  QString YearFile(int year) const {
    return Server().Server() + QLatin1Char(':') +
           QDir(folder_).filePath(QStringLiteral("%1.fdb").arg(year));
  }

  // Every polled cycle in its year's file; then, once the station has let go of the files,
  // gfix's full validation of each, run by the server.
  void ExpectWholeAndSound() {
    const auto years = polled_->ByYear();
    for (const auto& [year, stamps] : years) {
      SCOPED_TRACE(year);
      const QString file = QStringLiteral("%1.fdb").arg(year);
      ExpectWholeHistory([&](const QString& sql) { return ServerRows(file, sql); }, stamps,
                         inverters_);
    }
    station.reset();
    for (const auto& [year, stamps] : years) {
      QString report;
      EXPECT_TRUE(ValidateDatabase(YearFile(year), &report, Server().Password()))
          << report.toStdString();
    }
  }

  std::unique_ptr<Stack> station;

 private:
  std::unique_ptr<PolledCycles> polled_;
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

const QDateTime kMidday(QDate(2026, 6, 15), QTime(10, 0));

// Stopped for one cycle, then for three: the cycles wait in the journal while the writer
// tries again on fresh attachments, and the history is whole once the server is back.
TEST_F(DurableRecord, AServerStoppedForCyclesGetsEveryOneOnceItRunsAgain) {
  StartStation(kMidday, 3);
  for (int away : {1, 3}) {
    SCOPED_TRACE(testing::Message() << "stopped for " << away << " cycle(s)");
    StopServer();
    for (int i = 0; i < away; ++i) EXPECT_LT(Cycle(), kAtOnceMs);
    // Tried and failed: the reason is there for the operator, the cycles are in the journal.
    EXPECT_TRUE(Eventually([&] { return !State().error.isEmpty() && State().inMemory == 0; }));
    EXPECT_EQ(State().waiting, away);
    EXPECT_GT(QFileInfo(station->install.JournalFileName).size(), 0);

    StartServer();
    ASSERT_TRUE(Written()) << State().error.toStdString();
    EXPECT_TRUE(State().error.isEmpty());
    Cycle();
    ASSERT_TRUE(Written());
  }
  ExpectWholeAndSound();
}

// Killed (SIGKILL) while the writer is inside a 999-inverter record: half of its rows are in
// the server's transaction, none committed. Started again on the same files, the server gets
// the whole record from the writer's next try, and nothing of the cut one stays.
TEST_F(DurableRecord, AServerKilledInTheMiddleOfAWriteGetsTheWholeRecordAfterItsRestart) {
  StartStation(kMidday, 999);
  {
    // The day row of inverter 500 held by a transaction of the test's (an update that changes
    // nothing): the writer stops at that inverter's row, 499 rows into its transaction.
    Attachment blocker(YearFile(2026), Server().Password(), "blocker");
    ASSERT_TRUE(blocker.db().transaction());
    QSqlQuery hold(blocker.db());
    ASSERT_TRUE(
        hold.prepare("UPDATE MIDAYENERGY SET MIROWS = MIROWS WHERE MIDAY = ? AND MIID = ?"));
    hold.addBindValue(kMidday.date());
    hold.addBindValue(station->state.slot(500).InverterID);
    ASSERT_TRUE(hold.exec()) << hold.lastError().text().toStdString();
    ASSERT_EQ(hold.numRowsAffected(), 1);

    EXPECT_LT(Cycle(), kAtOnceMs);
    Attachment monitor(YearFile(2026), Server().Password(), "monitor");
    const auto inserted = [&] {
      QSqlQuery q(monitor.db());
      q.exec(
          "SELECT MAX(R.MON$RECORD_INSERTS) FROM MON$TRANSACTIONS T JOIN MON$RECORD_STATS R "
          "ON R.MON$STAT_ID = T.MON$STAT_ID WHERE T.MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
      return q.next() ? q.value(0).toInt() : 0;
    };
    ASSERT_TRUE(Eventually([&] { return inserted() >= 499; })) << "the writer never got there";
    Signal(SIGKILL);
  }
  EXPECT_LT(Cycle(), kAtOnceMs);  // polled while the server is away
  EXPECT_TRUE(Eventually([&] { return !State().error.isEmpty(); }));

  StartServer();
  ASSERT_TRUE(Written()) << State().error.toStdString();
  Cycle();
  ASSERT_TRUE(Written());
  ExpectWholeAndSound();
}

// Frozen (SIGSTOP) for the two cycles after midnight on New Year's Eve: the writer hangs inside
// the database client, and so would whoever waited for it, but the cycles are handed over at
// once, the window's reads turning to the new year included. Once a record has waited longer
// than the watch allows, the history is behind; SIGCONT lets everything in (the new year's
// file made on the way), and the watch says the history caught up.
TEST_F(DurableRecord, AFrozenServerNeverHoldsUpPollingAndTheHistoryIsBehindUntilItThaws) {
  constexpr qint64 kStuckMs = 300;  // the station's 30 s, shortened
  StartStation(QDateTime(QDate(2026, 12, 31), QTime(23, 55)), 3);
  RecordingWatch watch(*station->recorder, station->state, station->ui, station->ui, kStuckMs);
  watch.Check();
  EXPECT_FALSE(watch.Status().behind);

  Signal(SIGSTOP);
  const QDateTime firstFrozen = clock.now();
  for (int i = 0; i < 2; ++i) EXPECT_LT(Cycle(), kAtOnceMs);
  watch.Check();
  EXPECT_FALSE(watch.Status().behind) << "behind before a record could be late";
  EXPECT_TRUE(Eventually([&] {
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
  ExpectWholeAndSound();
}

}  // namespace
}  // namespace qzm::test
