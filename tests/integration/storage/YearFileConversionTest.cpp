// A year file of an earlier installation (the plain history tables) brought to the station's
// layout in the background on its first open: once, with the per-day tables an own file of
// the same rows has, while the station records into it, and soundly again after a cut.

#include "StorageFixture.h"

#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "core/Conversions.h"
#include "storage/YearFileConverter.h"
#include "support/DatabaseProbe.h"
#include "support/PlainYearFile.h"

namespace qzm::test {
namespace {

const QStringList kIds = {"2B00", "4A00"};

// Holds the converting thread at one step until the test lets it go on.
class StepGate {
 public:
  explicit StepGate(ConversionStep at) : at_(at) {}
  bool Reached(ConversionStep step) {
    if (step != at_) return true;
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    return true;
  }
  bool WaitReached() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return reached_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  const ConversionStep at_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false, released_ = false;
};

class YearFileConversionTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    ListInverters(kIds);
  }
  void TearDown() override {
    YearFileConverter::SetStepHook({});
    StorageTest::TearDown();
  }

  // The 2026 file as an earlier installation left it, with three days of two inverters and a
  // row of each kind the per-day tables leave out or count apart (no inverter, no energy).
  void MakePlainFile() {
    QFile::remove(YearFile(2026));
    QDir().mkpath(QFileInfo(YearFile(2026)).absolutePath());
    QString error;
    ASSERT_TRUE(CreatePlainYearFile(YearFile(2026), &error)) << error.toStdString();
    Fill(YearFile(2026));
  }
  void Fill(const QString& file) {
    std::vector<QVariantList> history;
    int n = 0;
    for (int day = 13; day <= 15; ++day)
      for (const QTime& t : {QTime(0, 0), QTime(10, 0), QTime(23, 55)}) {
        ++n;
        for (int i = 0; i < kIds.size(); ++i)
          history.push_back(
              {kIds[i], QDateTime(QDate(2026, 5 + day % 2, day), t), 0.0013 * n + 0.0001 * i});
      }
    history.push_back({QVariant(), QDateTime(QDate(2026, 6, 14), QTime(9, 0)), 0.5});
    history.push_back({kIds[0], QDateTime(QDate(2026, 6, 14), QTime(9, 0)), QVariant()});
    ExecRows(file, "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES (?, ?, ?)",
             history);
  }

  // The per-day tables' rows, or (fromHistory) the rows they must hold by the history.
  QStringList PerDay(bool fromHistory) {
    const char* const tables[] = {
        "SELECT MIDAY, MIPOWERKWH, 0 FROM DAYENERGY ORDER BY 1",
        "SELECT MIDAY, MIID, MIPOWERKWH, MIROWS FROM MIDAYENERGY ORDER BY 1, 2",
        "SELECT MIMONTH, MIID, MIPOWERKWH, MIROWS FROM MIMONTHENERGY ORDER BY 1, 2"};
    const char* const history[] = {
        "SELECT CAST(MIDATE AS DATE), SUM(MIPOWERKWHFIVE), 0 FROM DETAILHISTORY "
        "WHERE MIPOWERKWHFIVE IS NOT NULL GROUP BY 1 ORDER BY 1",
        "SELECT CAST(MIDATE AS DATE), MIID, SUM(COALESCE(MIPOWERKWHFIVE, 0)), COUNT(*) "
        "FROM DETAILHISTORY WHERE MIID IS NOT NULL GROUP BY 1, 2 ORDER BY 1, 2",
        "SELECT DATEADD(1 - EXTRACT(DAY FROM MIDATE) DAY TO CAST(MIDATE AS DATE)), MIID, "
        "SUM(COALESCE(MIPOWERKWHFIVE, 0)), COUNT(*) FROM DETAILHISTORY WHERE MIID IS NOT NULL "
        "GROUP BY 1, 2 ORDER BY 1, 2"};
    QStringList lines;
    for (int t = 0; t < 3; ++t)
      for (const QVariantList& row :
           Rows(YearFile(2026), QString::fromLatin1(fromHistory ? history[t] : tables[t]))) {
        QStringList cells;
        for (const QVariant& v : row)
          cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 4)
                                                    : v.toString());
        lines << QString::number(t) + ": " + cells.join(' ');
      }
    return lines;
  }

  bool FileHasTable(const char* table) {
    return !Rows(YearFile(2026), "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?",
                 {QString::fromLatin1(table)})
                .empty();
  }

  // The year's total the start-up gives, and the one the history gives.
  double StartTotal() {
    EXPECT_TRUE(settings->LoadSettings()) << settings->LastError.toStdString();
    return state.PlantKwhYear;
  }
  double HistoryTotal() {
    return RoundTo(
        4, Rows(YearFile(2026), "SELECT SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY")[0][0].toDouble());
  }

  bool WaitConverted() {
    const bool done = !dm->Conversions() || dm->Conversions()->Wait(60000);
    QCoreApplication::processEvents();  // the conversion's lines
    return done;
  }

  // One five-minute record of both inverters at the clock's time, then five minutes on.
  void Record() {
    for (int i = 0; i < kIds.size(); ++i) {
      InverterSlot& s = state.slot(i + 1);
      s.KwhFive = 0.01 + 0.001 * i;
      s.RecordDue = true;
    }
    recorder->SaveCycle(clock.now());
    EXPECT_TRUE(recorder->Flush(30000));
    clock.advance(5 * 60 * 1000);
  }

  int LinesWith(const QString& text, std::optional<LogColour> colour = {}) const {
    int n = 0;
    for (const auto& line : ui.log)
      n += line.text.contains(text) && (!colour || line.colour == *colour);
    return n;
  }
};

TEST_F(YearFileConversionTest, ConvertsOnceToTheRowsAndTotalsOfAnOwnFile) {
  Fill(dm->OpenYearFile(2026));
  const double ownTotal = StartTotal();
  const QStringList own = PerDay(false);
  ASSERT_EQ(own, PerDay(true));
  ASSERT_FALSE(own.isEmpty());

  Restart();
  MakePlainFile();
  ui.log.clear();
  EXPECT_EQ(StartTotal(), ownTotal);  // from the history, while it converts
  ASSERT_TRUE(WaitConverted());
  EXPECT_EQ(PerDay(false), own);
  EXPECT_FALSE(FileHasTable("CONVERSIONDAYS"));
  const QString file = QDir::toNativeSeparators(YearFile(2026));
  EXPECT_EQ(LinesWith(file + " has the layout of an earlier installation"), 1);
  EXPECT_EQ(LinesWith("step 4 of 5 done"), 1);
  EXPECT_EQ(LinesWith(file + " was brought to the current layout in", LogColour::Green), 1);

  // A second start finds the station's own layout: nothing to convert.
  Restart();
  ui.log.clear();
  EXPECT_EQ(StartTotal(), ownTotal);
  EXPECT_EQ(dm->Conversions(), nullptr);
  EXPECT_EQ(LinesWith("layout"), 0);
}

// Records written while the conversion holds its snapshot or adds its sums count once: by
// the snapshot if they were there when it was taken, by the triggers if they came later.
TEST_F(YearFileConversionTest, TheStationRecordsWhileItConverts) {
  MakePlainFile();
  for (const ConversionStep step : {ConversionStep::TriggersOn, ConversionStep::Summed}) {
    SCOPED_TRACE(static_cast<int>(step));
    Restart();
    if (step == ConversionStep::Summed) MakePlainFile();
    StepGate gate(step);
    YearFileConverter::SetStepHook([&](ConversionStep s) { return gate.Reached(s); });
    const double before = StartTotal();
    ASSERT_TRUE(gate.WaitReached());
    Record();
    Record();
    gate.Release();
    ASSERT_TRUE(WaitConverted());
    YearFileConverter::SetStepHook({});
    Record();  // after the conversion: through the triggers
    EXPECT_EQ(PerDay(false), PerDay(true));
    EXPECT_FALSE(FileHasTable("CONVERSIONDAYS"));
    EXPECT_NEAR(HistoryTotal() - before, 3 * (0.01 + 0.011), 1e-9);
    Restart();
    EXPECT_EQ(StartTotal(), HistoryTotal());
    EXPECT_EQ(dm->Conversions(), nullptr);
  }
}

// The history emptied (Initialize System) while the conversion sums it: the sums of the rows
// that went are not added; the file is converted again at the next start, empty.
TEST_F(YearFileConversionTest, AHistoryEmptiedWhileItConvertsStaysEmpty) {
  MakePlainFile();
  Restart();
  StepGate gate(ConversionStep::Summed);
  YearFileConverter::SetStepHook([&](ConversionStep s) { return gate.Reached(s); });
  StartTotal();
  ASSERT_TRUE(gate.WaitReached());
  ASSERT_TRUE(settings->EraseAll()) << settings->LastError.toStdString();
  gate.Release();
  ASSERT_TRUE(WaitConverted());
  YearFileConverter::SetStepHook({});
  EXPECT_EQ(LinesWith("the history was emptied", LogColour::Red), 1);
  EXPECT_TRUE(Rows(YearFile(2026), "SELECT 1 FROM DETAILHISTORY").empty());

  Restart();
  EXPECT_EQ(StartTotal(), 0.0);
  ASSERT_TRUE(WaitConverted());
  EXPECT_TRUE(PerDay(false).isEmpty());
  EXPECT_FALSE(FileHasTable("CONVERSIONDAYS"));
}

// A conversion cut after any of its steps (a kill inside a step leaves what the step before
// committed) leaves a file that is read from its history, and the next start converts it.
TEST_F(YearFileConversionTest, ACutConversionIsReadSoundlyAndConvertedAgain) {
  for (const ConversionStep cut :
       {ConversionStep::Started, ConversionStep::IndexesBuilt, ConversionStep::TriggersOn,
        ConversionStep::Summed, ConversionStep::Added}) {
    SCOPED_TRACE(static_cast<int>(cut));
    Restart();
    MakePlainFile();
    YearFileConverter::SetStepHook([cut](ConversionStep s) { return s != cut; });
    ui.log.clear();
    StartTotal();
    ASSERT_TRUE(WaitConverted());
    YearFileConverter::SetStepHook({});
    EXPECT_EQ(LinesWith("Cannot bring the history file", LogColour::Red), 1);
    EXPECT_TRUE(FileHasTable("CONVERSIONDAYS"));
    Record();  // into a file whose per-day tables, if any, are not whole

    Restart();
    ui.log.clear();
    EXPECT_EQ(StartTotal(), HistoryTotal());  // from the history
    ASSERT_TRUE(WaitConverted());
    EXPECT_EQ(PerDay(false), PerDay(true));
    EXPECT_FALSE(FileHasTable("CONVERSIONDAYS"));
    EXPECT_EQ(LinesWith("Cannot bring the history file"), 0) << ui.log.back().text.toStdString();
    Restart();
    EXPECT_EQ(StartTotal(), HistoryTotal());  // from the per-day tables
    EXPECT_EQ(dm->Conversions(), nullptr);
  }
}

}  // namespace
}  // namespace qzm::test
