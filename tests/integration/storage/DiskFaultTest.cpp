// A full disk under the year files, during a save and at New Year when the new year's file
// cannot be made, on real embedded files on a small tmpfs: polling goes on, the records wait
// (in the journal when it is on another disk, in memory when the journal's disk is full too),
// and once there is space again every cycle is written once and the files are sound.

#include "StorageFixture.h"

#include <QFile>

#include "support/CheckedBuild.h"
#include "support/DatabaseProbe.h"
#include "support/Eventually.h"
#include "support/FullDisk.h"
#include "support/PlantCycles.h"
#include "support/WholeHistory.h"

namespace qzm::test {
namespace {

// A hand-over to the recording's threads: no disk or database work fits in it.
constexpr qint64 kAtOnceMs = 20 * kCheckedSlowdown;
// A 999-inverter cycle needs new pages of the year file; the disk holds the installation's
// files and a few cycles, no more.
constexpr int kInverters = 999;
constexpr qint64 kDiskBytes = 24 << 20;

struct DiskCase {
  const char* what;
  QDateTime first;  // the cycle written before the disk fills up
  bool journalToo;  // the installation's SysData (journal, system database) on the full disk
};

const DiskCase kCases[] = {
    {"save", QDateTime(QDate(2026, 6, 15), QTime(10, 0)), false},
    {"save_journal_full_too", QDateTime(QDate(2026, 6, 15), QTime(10, 0)), true},
    {"new_year", QDateTime(QDate(2026, 12, 31), QTime(23, 55)), false},
    {"new_year_journal_full_too", QDateTime(QDate(2026, 12, 31), QTime(23, 55)), true},
};

void PrintTo(const DiskCase& c, std::ostream* os) {
  *os << c.what;
}

// Moves a folder of the installation onto the disk, a link left in its place.
bool MoveOnto(const QString& folder, const QString& target) {
  QDir().mkpath(target);
  const QDir from(folder);
  for (const QString& name : from.entryList(QDir::Files))
    if (!QFile::copy(from.filePath(name), QDir(target).filePath(name))) return false;
  return QDir(folder).removeRecursively() && QFile::link(target, folder);
}

class DiskFaultTest : public StorageTest, public ::testing::WithParamInterface<DiskCase> {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    if (HasFatalFailure()) return;
    disk_ = std::make_unique<SmallDisk>(kDiskBytes);
    if (!disk_->mounted()) GTEST_SKIP() << disk_->why().toStdString();
    settings.reset();
    recorder.reset();
    dm.reset();
    ASSERT_TRUE(MoveOnto(install.HomeDir + "Data", disk_->filePath("Data")));
    if (GetParam().journalToo) {
      ASSERT_TRUE(MoveOnto(install.HomeDir + "SysData", disk_->filePath("SysData")));
    }
    clock.set(GetParam().first);
    Restart();
    ASSERT_TRUE(settings->LoadSettings()) << settings->LastError.toStdString();
    state.DayChartFrom = 0;
    state.DayChartTo = 24;
    SetUpPlant(state, kInverters);
    ASSERT_TRUE(settings->SaveInverterList()) << settings->LastError.toStdString();
  }
  // The files are let go of before the disk goes.
  void TearDown() override {
    StorageTest::TearDown();
    disk_.reset();
  }

  // One poll cycle; how long the hand-over to the recording took.
  qint64 Cycle() { return polled_.Poll(*recorder); }
  bool Written() {
    const bool written = recorder->Flush(30000);
    QCoreApplication::processEvents();
    return written;
  }

  // Every cycle in its year's file, then gfix on each file once the station has let go.
  void ExpectWholeAndSound() {
    const auto years = polled_.ByYear();
    for (const auto& [stampYear, stamps] : years) {
      const int year = stampYear;  // a lambda may not take a structured binding (C++17 rules)
      SCOPED_TRACE(year);
      ExpectWholeHistory([&](const QString& sql) { return QueryRows(YearFile(year), sql); }, stamps,
                         kInverters);
    }
    settings.reset();
    recorder.reset();
    dm.reset();
    for (const auto& [year, stamps] : years) {
      QString report;
      EXPECT_TRUE(ValidateDatabase(YearFile(year), &report)) << report.toStdString();
    }
  }

  std::unique_ptr<SmallDisk> disk_;
  PolledCycles polled_{state, clock};
};

TEST_P(DiskFaultTest, RecordsWaitForSpaceAndAreAllWrittenOnceThereIsSome) {
  Cycle();
  ASSERT_TRUE(Written()) << recorder->State().error.toStdString();
  QString error;
  ASSERT_TRUE(disk_->Fill(0, &error)) << error.toStdString();

  for (int i = 0; i < 2; ++i) EXPECT_LT(Cycle(), kAtOnceMs);
  // The write failed and says why; the records wait where they can.
  const bool journalToo = GetParam().journalToo;
  EXPECT_TRUE(Eventually([&] {
    const RecordingState s = recorder->State();
    return !s.error.isEmpty() && (journalToo ? !s.journalError.isEmpty() : s.inMemory == 0);
  })) << recorder->State().error.toStdString();
  const RecordingState waiting = recorder->State();
  EXPECT_EQ(waiting.waiting, 2);
  EXPECT_EQ(waiting.inMemory, journalToo ? 2 : 0);
  if (!journalToo) {
    EXPECT_GT(QFileInfo(install.JournalFileName).size(), 0);
  }

  ASSERT_TRUE(QFile::remove(disk_->filePath("filler")));
  ASSERT_TRUE(Written()) << recorder->State().error.toStdString();
  Cycle();
  ASSERT_TRUE(Written()) << recorder->State().error.toStdString();
  EXPECT_EQ(QFileInfo(install.JournalFileName).size(), 0);
  ExpectWholeAndSound();
}

INSTANTIATE_TEST_SUITE_P(FullDisk, DiskFaultTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace qzm::test
