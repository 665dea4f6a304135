// The journal of cycles not yet in the history, on real files: what a cut, a kill or a dead
// database left in it is written at the next start, each cycle once, and counts in the
// totals before it is written.

#include "StorageFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "core/InverterList.h"
#include "storage/CycleWrite.h"
#include "storage/RecordJournal.h"
#include "support/DatabaseProbe.h"
#include "support/WholeHistory.h"

namespace qzm::test {
namespace {

CycleRecord Record(const QDateTime& stamp, const QStringList& ids, double kwh) {
  CycleRecord r;
  r.stamp = stamp;
  r.PlantKwhAll = 100;
  for (const QString& id : ids) {
    HistoryRow row;
    row.InverterID = id;
    row.InverterModel = ModelOfID(id);
    row.PowerFive = 120.5;
    row.KwhFive = kwh;
    row.PowerFiveStr = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
    r.rows.push_back(row);
  }
  return r;
}

class JournalTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    ASSERT_TRUE(settings->LoadSettings());
    ApplyInverterList(state, "12345678", {{"2B00"}, {"3C00"}, {"4A00"}});
    ASSERT_TRUE(settings->SaveInverterList()) << settings->LastError.toStdString();
  }
  // The station is gone (cut, killed): only its files are left.
  void Gone() {
    settings.reset();
    recorder.reset();
    dm.reset();
  }
  QDateTime At(int h, int m) const { return QDateTime(QDate(2026, 6, 15), QTime(h, m)); }
  // Every stamp once per inverter and once in the plant totals, and the plant totals sum the
  // history.
  void ExpectWholeHistory(int stamps, int rowsPerStamp) {
    const QString file = YearFile(2026);
    EXPECT_EQ(Rows(file, "SELECT COUNT(*) FROM TOTALPOWER")[0][0].toInt(), stamps);
    EXPECT_EQ(Rows(file, "SELECT COUNT(DISTINCT MIDATE) FROM TOTALPOWER")[0][0].toInt(), stamps);
    EXPECT_EQ(Rows(file, "SELECT COUNT(*) FROM DETAILHISTORY")[0][0].toInt(),
              stamps * rowsPerStamp);
    EXPECT_TRUE(Rows(file,
                     "SELECT MIID, MIDATE FROM DETAILHISTORY GROUP BY MIID, MIDATE "
                     "HAVING COUNT(*) > 1")
                    .empty());
    EXPECT_NEAR(Rows(file, "SELECT SUM(MIPOWERKWHFIVE) FROM TOTALPOWER")[0][0].toDouble(),
                Rows(file, "SELECT SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY")[0][0].toDouble(), 1e-9);
  }
};

// Left by a kill: a cycle committed just before (its journal entry not yet removed), one only
// journaled, and one that was committed in part before a cut of an older run. The start counts
// what is not in the history yet, writes it, and writes nothing twice.
TEST_F(JournalTest, WhatTheJournalHoldsIsWrittenOnceAtTheNextStart) {
  const QStringList ids = {"2B00", "3C00", "4A00"};
  const CycleRecord committed = Record(At(10, 0), ids, 0.01);
  const CycleRecord journaled = Record(At(10, 5), ids, 0.02);
  const CycleRecord partial = Record(At(10, 10), ids, 0.04);
  Gone();
  {
    TDM files(state, install, ui);
    files.SetupDetailCon(YearFile(2026));
    ASSERT_TRUE(files.ConnectDetail(true));
    int written = 0;
    QString error;
    ASSERT_TRUE(WriteCycle(files.DetailCon, committed, &written, &error)) << error.toStdString();
    CycleRecord firstTwo = partial;
    firstTwo.rows.pop_back();
    ASSERT_TRUE(WriteCycle(files.DetailCon, firstTwo, &written, &error)) << error.toStdString();
  }
  RecordJournal journal(install.JournalFileName);
  QString error;
  for (const CycleRecord* r : std::vector<const CycleRecord*>{&committed, &journaled, &partial})
    ASSERT_TRUE(journal.Append(1, *r, &error)) << error.toStdString();

  SetNow(2026, 6, 15, 10, 20);
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  // In the totals before it is written: 3 x 0.01 in the file, 3 x 0.02 and 0.04 to come.
  const double expected = 0.03 + 0.06 + 0.12;
  EXPECT_NEAR(state.PlantKwhDay, expected, 1e-9);
  EXPECT_NEAR(state.slot(3).KwhDay, 0.07, 1e-9);  // 4A00: its 10:10 row is still to come
  Settle();
  ExpectWholeHistory(3, 3);
  EXPECT_NEAR(Rows(YearFile(2026), "SELECT MIPOWERKWHFIVE FROM TOTALPOWER WHERE MIDATE = ?",
                   {At(10, 10)})[0][0]
                  .toDouble(),
              0.12, 1e-9);
  EXPECT_EQ(journal.Size(), 0);

  // The next start reads the same totals from the history alone.
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_NEAR(state.PlantKwhDay, expected, 1e-9);
}

// A cut in the middle of an append leaves a torn entry: it is cut off and said so, and the
// whole entries before it are written.
TEST_F(JournalTest, ATornLastEntryIsDroppedAndTheRestWritten) {
  Gone();
  RecordJournal journal(install.JournalFileName);
  QString error;
  ASSERT_TRUE(journal.Append(1, Record(At(10, 0), {"2B00"}, 0.01), &error));
  const qint64 whole = journal.Size();
  ASSERT_TRUE(journal.Append(2, Record(At(10, 5), {"2B00"}, 0.01), &error));
  {
    QFile file(install.JournalFileName);
    ASSERT_TRUE(file.resize(whole + (journal.Size() - whole) / 2));
  }
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  Settle();
  ExpectWholeHistory(1, 1);
  EXPECT_TRUE(std::any_of(ui.log.begin(), ui.log.end(), [](const RecordingUi::Line& l) {
    return l.colour == LogColour::Red && l.text.contains("cut off by a stop");
  }));
}

// Killed (SIGKILL) while it writes a long journal into the history, at several moments: the
// next start finishes the work, every cycle once, the totals equal to the history.
TEST_F(JournalTest, KilledDuringAReplayTheNextStartFinishesIt) {
  constexpr int kCycles = 24;
  constexpr int kInverters = 999;
  Gone();
  const auto run = [&](const QString& mode, int killAfterMs) {
    QProcess p;
    p.start(RECORD_CYCLES_PATH, {install.HomeDir, "2026-06-15 08:00", QString::number(kCycles),
                                 QString::number(kInverters), mode});
    EXPECT_TRUE(p.waitForStarted());
    if (killAfterMs > 0 && !p.waitForFinished(killAfterMs)) {
      p.kill();
      p.waitForFinished();
      return -1;
    }
    if (p.state() != QProcess::NotRunning) {
      EXPECT_TRUE(p.waitForFinished(600000));
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  };
  ASSERT_EQ(run("journal", 0), 0);
  int killed = 0;
  for (int ms : {150, 300, 600}) killed += run("replay", ms) == -1 ? 1 : 0;
  EXPECT_GT(killed, 0) << "no replay was cut short: the journal is too small for this machine";
  ASSERT_EQ(run("replay", 0), 0);
  SetNow(2026, 6, 15, 12, 0);
  Restart();
  ExpectWholeHistory(kCycles, kInverters);
  EXPECT_EQ(RecordJournal(install.JournalFileName).Size(), 0);
  Gone();  // the check runs in a process of its own
  QString report;
  EXPECT_TRUE(ValidateDatabase(YearFile(2026), &report)) << report.toStdString();
}

// Killed (SIGKILL) the moment the new year's file appears, while it is built under the name
// it is made under or just after it took its own: the next start makes a whole file of it
// and writes every cycle the killed run had journaled, each once.
class NewYearKillTest : public JournalTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NewYearKillTest, EveryCycleJournaledBeforeTheKillIsInTheHistory) {
  constexpr int kCycles = 8;  // 23:50 to 00:25
  constexpr int kInverters = 200;
  const QDateTime first(QDate(2026, 12, 31), QTime(23, 50));
  Gone();
  const QString watched = install.HomeDir + "Data/" + GetParam();
  const auto start = [&](const QString& mode, int cycles, QProcess& p) {
    p.start(RECORD_CYCLES_PATH, {install.HomeDir, first.toString("yyyy-MM-dd hh:mm"),
                                 QString::number(cycles), QString::number(kInverters), mode});
    ASSERT_TRUE(p.waitForStarted());
  };
  {
    QProcess setup;  // the plant's list, no cycle
    start("journal", 0, setup);
    ASSERT_TRUE(setup.waitForFinished(60000));
    ASSERT_EQ(setup.exitCode(), 0);
  }
  QProcess p;
  start("record", kCycles, p);
  QElapsedTimer timer;
  timer.start();
  while (!QFileInfo::exists(watched) && p.state() == QProcess::Running && timer.elapsed() < 60000)
    QThread::usleep(200);
  ASSERT_EQ(p.state(), QProcess::Running) << "the run ended before " << GetParam() << " appeared";
  p.kill();
  ASSERT_TRUE(p.waitForFinished());
  std::vector<QDateTime> journaled;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
    if (line.startsWith("journaled "))
      journaled.push_back(QDateTime::fromString(QString::fromLatin1(line.mid(10)), Qt::ISODate));
  ASSERT_FALSE(journaled.empty());

  SetNow(2027, 1, 1, 0, 40);
  Restart();
  ASSERT_TRUE(settings->LoadSettings()) << settings->LastError.toStdString();
  Settle();
  for (int year : {2026, 2027}) {
    SCOPED_TRACE(year);
    const auto rows = [&](const QString& sql) { return QueryRows(YearFile(year), sql); };
    std::vector<QDateTime> stamps;
    for (const QVariantList& row : rows("SELECT DISTINCT MIDATE FROM TOTALPOWER ORDER BY 1"))
      stamps.push_back(row[0].toDateTime());
    for (const QDateTime& stamp : journaled) {
      if (stamp.date().year() != year) continue;
      EXPECT_NE(std::find(stamps.begin(), stamps.end(), stamp), stamps.end())
          << stamp.toString().toStdString() << " was journaled and is not in the history";
    }
    qzm::test::ExpectWholeHistory(rows, stamps, kInverters);
  }
  EXPECT_EQ(RecordJournal(install.JournalFileName).Size(), 0);
  Gone();
  for (int year : {2026, 2027}) {
    QString report;
    EXPECT_TRUE(ValidateDatabase(YearFile(year), &report)) << report.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(NewYear, NewYearKillTest, ::testing::Values("2027.fdb.part", "2027.fdb"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "WhileItIsBuilt" : "OnceItIsNamed");
                         });

}  // namespace
}  // namespace qzm::test
