// Recording and start-up totals on real embedded database files.
//
// SaveCycle: one polling cycle of 999 inverters (SaveHistoryData + SaveTotalPower, one
// transaction each).
// LoadEnergyTotals: the start-up sums over a current-year file holding 999 inverters x
// QZM_BENCH_DAYS days (default 59: 10 million history rows) x 170 recordings. The filled
// installation is kept in QZM_BENCH_DIR (default: a folder beside the binary) because filling
// it takes minutes.
// Sum/0..3 compare the ways of asking for a day's and a year's energy.
// FirstSaveOfDay: on that file, the first save of a day (its index statistics are due) beside
// the day's later saves, and how long the statistics then take in the background.
// StartUp/24, StartUp/999: the settings load of the first show (settings row, inverter list,
// totals) with that many inverters in the status list; 999 should cost little more than 24.
// PlainConversion: a current-year file as an earlier installation left it (the plain tables:
// no index, per-day table or trigger) holding 999 inverters x 170 recordings x 59 days (10
// million history rows). Its first start (first_start_ms: the totals from the history) and
// its conversion in the background (converted_s, the longest wait of the event loop
// meanwhile: max_event_gap_ms); then, in the same run, its second start beside a start on the
// own-layout file of LoadEnergyTotals (second_start_ms, own_start_ms, second_to_own: the
// ratio it is judged by) and the medians of five totals loads after each (totals_ratio).
// Before all that, a start ended 3 s after its totals, while its conversion runs: how long
// the end waits for the conversion to be cut (cut_wait_ms).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "HistoryFill.h"
#include "Installation.h"
#include "KeptInstallation.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "storage/DataModule.h"
#include "storage/HistoryRecorder.h"
#include "storage/InstallationPaths.h"
#include "storage/SettingsRecord.h"
#include "storage/YearFileConverter.h"
#include "support/PlainYearFile.h"

namespace {

using namespace qzm;

class QuietUi : public SilentScreen {
 public:
  void AddStatusLog(const QString& line, LogColour colour) override {
    if (colour == LogColour::Red) std::fprintf(stderr, "%s\n", qPrintable(line));
  }
};

// Keeps the status-log lines.
class LinesUi : public QuietUi {
 public:
  void AddStatusLog(const QString& line, LogColour colour) override {
    QuietUi::AddStatusLog(line, colour);
    lines << line;
  }
  QStringList lines;
};

const QDateTime kNow(QDate(2026, 6, 15), QTime(12, 0));
constexpr int kRecordingsPerDay = 170;

// One station over an installation folder.
struct Station {
  explicit Station(const QString& home) {
    clock.set(kNow);
    dm = std::make_unique<TDM>(state, ReadInstallation(home), ui);
    recorder = std::make_unique<HistoryRecorder>(state, clock, ui, *dm);
    settings = std::make_unique<SettingsRecord>(state, clock, ui, *dm, *recorder);
    settings->UserLanguageID = [] { return 1033; };
  }
  Clock clock;
  SharedState state;
  LinesUi ui;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<HistoryRecorder> recorder;
  std::unique_ptr<SettingsRecord> settings;
};

void SaveCycle(benchmark::State& bm) {
  QTemporaryDir home;
  QString error;
  if (!BuildInstallation(home.path(), &error)) {
    bm.SkipWithError(qPrintable(error));
    return;
  }
  Station s(home.path());
  s.settings->LoadSettings();
  s.state.DayChartFrom = 0;
  s.state.DayChartTo = 24;
  s.state.MaxInverterNum = kMaxInverters;
  for (int i = 1; i <= kMaxInverters; ++i) {
    InverterSlot& slot = s.state.slot(i);
    slot.InverterID = QStringLiteral("2%1").arg(i, 3, 10, QLatin1Char('0'));
    slot.InverterModel = 1;
    slot.DcCurrent = 52341;
    slot.DcVoltage = 312345;
    slot.AcCurrent = 7123;
    slot.AcVoltage = 2301234;
    slot.PowerFive = 163.8125;
    slot.KwhFive = 0.0137;
    slot.PowerFiveStr = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
    slot.Temperature = 41;
  }
  for (auto _ : bm) {
    const QDateTime now = s.clock.now();
    for (int i = 1; i <= kMaxInverters; ++i) s.state.slot(i).RecordDue = true;
    s.recorder->SaveCycle(now);
    if (!s.recorder->Flush()) bm.SkipWithError(qPrintable(s.recorder->LastError));
    s.clock.advance(5 * 60 * 1000);
  }
  bm.SetItemsProcessed(bm.iterations() * kMaxInverters);
}
BENCHMARK(SaveCycle)->Unit(benchmark::kMillisecond)->UseRealTime();

void StartUp(benchmark::State& bm) {
  QTemporaryDir home;
  QString error;
  if (!BuildInstallation(home.path(), &error)) {
    bm.SkipWithError(qPrintable(error));
    return;
  }
  const int inverters = static_cast<int>(bm.range(0));
  {
    Station s(home.path());
    s.settings->LoadSettings();
    s.state.MaxInverterNum = inverters;
    for (int i = 1; i <= inverters; ++i)
      s.state.slot(i).InverterID = QStringLiteral("2%1").arg(i, 3, 10, QLatin1Char('0'));
    if (!s.settings->SaveInverterList()) {
      bm.SkipWithError(qPrintable(s.settings->LastError));
      return;
    }
  }
  for (auto _ : bm) {
    Station s(home.path());
    if (!s.settings->LoadSettings() || s.state.slot(inverters).InverterID.isEmpty())
      bm.SkipWithError("the settings load failed");
  }
}
BENCHMARK(StartUp)->Arg(24)->Arg(999)->Unit(benchmark::kMillisecond)->UseRealTime();

int BenchDays() {
  const int days = qEnvironmentVariableIntValue("QZM_BENCH_DAYS");
  return days > 0 ? days : 59;
}

bool FillDays(const QString& home) {
  Station s(home);
  const QString file = s.dm->OpenYearFile(2026);
  s.dm->SetupDetailCon(file);
  if (!s.dm->ConnectDetail(true)) return false;
  std::fprintf(stderr, "filling %d days of 999 inverters (once)...\n", BenchDays());
  HistoryFill fill;
  fill.firstDay = kNow.date().addDays(1 - BenchDays());
  fill.days = BenchDays();
  fill.recordingsPerDay = kRecordingsPerDay;
  fill.plantRows = true;
  if (!FillHistory(s.dm->DetailCon, fill)) return false;
  s.dm->ConnectDetail(false);
  return true;
}

// The filled installation, made once and kept for later runs.
QString FilledHome() {
  return KeptInstallation(QStringLiteral("storage-bench-data"),
                          QStringLiteral("days%1").arg(BenchDays()), FillDays);
}

void LoadEnergyTotals(benchmark::State& bm) {
  const QString home = FilledHome();
  if (home.isEmpty()) {
    bm.SkipWithError("no filled installation");
    return;
  }
  Station s(home);
  s.settings->LoadSettings();  // opens the connections and sets the year
  for (auto _ : bm) {
    if (!s.recorder->LoadEnergyTotals()) bm.SkipWithError(qPrintable(s.recorder->LastError));
  }
  bm.counters["rows"] = 999.0 * kRecordingsPerDay * BenchDays();
  bm.counters["year_kWh"] = s.state.PlantKwhYear;
}
BENCHMARK(LoadEnergyTotals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Cycles of 999 inverters on two days after the filled ones; the rows go again at the end,
// so the kept file stays as filled.
void FirstSaveOfDay(benchmark::State& bm) {
  const QString home = FilledHome();
  if (home.isEmpty()) {
    bm.SkipWithError("no filled installation");
    return;
  }
  Station s(home);
  s.settings->LoadSettings();
  s.state.DayChartFrom = 0;
  s.state.DayChartTo = 24;
  s.state.MaxInverterNum = kMaxInverters;
  for (int i = 1; i <= kMaxInverters; ++i) {
    InverterSlot& slot = s.state.slot(i);
    slot.InverterID = QStringLiteral("2%1").arg(i, 3, 10, QLatin1Char('0'));
    slot.InverterModel = 1;
    slot.PowerFive = 163.8125;
    slot.KwhFive = 0.0137;
  }
  constexpr int kDaysSaved = 3, kSavesPerDay = 4;
  const QDate firstDay = kNow.date().addDays(1);
  // One recording handed to the writer until it is committed (the day's first with the index
  // statistics the writer recomputes after it), in ms.
  const auto save = [&](const QDateTime& t) {
    for (int i = 1; i <= kMaxInverters; ++i) s.state.slot(i).RecordDue = true;
    QElapsedTimer timer;
    timer.start();
    s.recorder->SaveCycle(t);
    if (!s.recorder->Flush()) bm.SkipWithError(qPrintable(s.recorder->LastError));
    return timer.nsecsElapsed() / 1e6;
  };
  double first = 0, others = 0;
  for (auto _ : bm) {
    for (int d = 0; d < kDaysSaved; ++d) {
      const QDateTime start(firstDay.addDays(d), QTime(10, 0));
      s.clock.set(start);
      const double ms = save(start);
      first += ms;
      bm.counters[QStringLiteral("first_save_day%1_ms").arg(d + 1).toStdString()] = ms;
      for (int k = 1; k < kSavesPerDay; ++k) others += save(start.addSecs(300 * k));
    }
  }
  const double runs = static_cast<double>(bm.iterations()) * kDaysSaved;
  bm.counters["first_save_ms"] = first / runs;
  bm.counters["other_saves_ms"] = others / (runs * (kSavesPerDay - 1));
  bm.counters["rows"] = 999.0 * kRecordingsPerDay * BenchDays();
  QSqlQuery cleanUp(s.dm->DetailCon);
  for (const char* table : {"DETAILHISTORY", "TOTALPOWER"}) {
    cleanUp.prepare(QStringLiteral("DELETE FROM %1 WHERE MIDATE >= ?").arg(table));
    cleanUp.addBindValue(QDateTime(firstDay, QTime(0, 0)));
    if (!cleanUp.exec()) std::fprintf(stderr, "%s\n", qPrintable(cleanUp.lastError().text()));
  }
}
BENCHMARK(FirstSaveOfDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The sums behind the start-up totals, each way of asking: one day by EXTRACT (reads every
// row), one day by a MIDATE range (index), the year from the history rows (reads every row)
// and the year from the per-day energy.
enum SumWay { DayExtract, DayRange, YearHistory, YearDays };

void Sum(benchmark::State& bm) {
  const QString home = FilledHome();
  if (home.isEmpty()) {
    bm.SkipWithError("no filled installation");
    return;
  }
  Station s(home);
  s.dm->SetupDetailCon(s.dm->OpenYearFile(2026));
  s.dm->ConnectDetail(true);
  const auto way = static_cast<SumWay>(bm.range(0));
  const QDate day = kNow.date();
  const QDateTime dayStart(day, QTime(0, 0));
  double sum = 0;
  for (auto _ : bm) {
    QSqlQuery q(s.dm->DetailCon);
    switch (way) {
      case DayExtract:
        q.prepare(QStringLiteral(
            "SELECT SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY WHERE EXTRACT(YEAR FROM MIDATE)=? "
            "AND EXTRACT(MONTH FROM MIDATE)=? AND EXTRACT(DAY FROM MIDATE)=?"));
        q.addBindValue(day.year());
        q.addBindValue(day.month());
        q.addBindValue(day.day());
        break;
      case DayRange:
        q.prepare(QStringLiteral(
            "SELECT SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY WHERE MIDATE >= ? AND MIDATE < ?"));
        q.addBindValue(dayStart);
        q.addBindValue(dayStart.addDays(1));
        break;
      case YearHistory:
        q.prepare(QStringLiteral(
            "SELECT SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY WHERE MIDATE >= ? AND MIDATE < ?"));
        q.addBindValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        q.addBindValue(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
        break;
      case YearDays:
        q.prepare(
            QStringLiteral("SELECT SUM(MIPOWERKWH) FROM DAYENERGY WHERE MIDAY >= ? AND MIDAY < ?"));
        q.addBindValue(QDate(2026, 1, 1));
        q.addBindValue(QDate(2027, 1, 1));
        break;
    }
    if (!q.exec() || !q.next()) bm.SkipWithError(qPrintable(q.lastError().text()));
    sum = q.value(0).toDouble();
  }
  bm.counters["kWh"] = sum;
  const char* labels[] = {"day by EXTRACT", "day by MIDATE range", "year from history",
                          "year from per-day energy"};
  bm.SetLabel(labels[way]);
}
BENCHMARK(Sum)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Fills the plain current-year file with 59 days of 999 inverters (no index slows it down).
bool FillPlainYear(const QString& home) {
  Station s(home);
  const QString file = s.dm->YearFilePath(2026);
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile::remove(file);
  QString error;
  if (!CreatePlainYearFile(file, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  std::fprintf(stderr, "filling 59 days of 999 inverters into a plain year file (once)...\n");
  QSqlDatabase con = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("fill"));
  con.setDatabaseName(file);
  con.setUserName(QStringLiteral("SYSDBA"));
  bool ok = con.open();
  for (int d = 0; ok && d < 59; ++d) {
    const QDateTime first(kNow.date().addDays(-58 + d), QTime(5, 0));
    QSqlQuery q(con);
    con.transaction();
    ok = q.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE s INTEGER = 0; DECLARE i INTEGER; "
                               "DECLARE t TIMESTAMP; BEGIN "
                               "WHILE (s < %1) DO BEGIN "
                               "t = DATEADD(5 * s MINUTE TO TIMESTAMP '%2'); i = 1; "
                               "WHILE (i <= 999) DO BEGIN "
                               "INSERT INTO DETAILHISTORY(MIID, MIMODEL, MIDATE, MISTATUS, "
                               "MIPOWERFIVE, MIPOWERKWHFIVE) VALUES ('2' || LPAD(:i, 3, '0'), 1, "
                               ":t, 0, 163.8125, 0.0137); i = i + 1; END "
                               "INSERT INTO TOTALPOWER(MIDATE, MIPOWERFIVE, MIPOWERKWHFIVE) "
                               "VALUES (:t, 163650, 13.6863); s = s + 1; END END")
                    .arg(kRecordingsPerDay)
                    .arg(first.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    if (!ok) std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    con.commit();
  }
  con.close();
  con = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("fill"));
  return ok;
}

QString PlainHome() {
  return KeptInstallation(QStringLiteral("storage-bench-data"), QStringLiteral("plain"),
                          FillPlainYear);
}

// Back to the file as the earlier installation left it: no index, per-day table or trigger.
void MakePlainAgain(const QString& file) {
  QSqlDatabase con = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("plain"));
  con.setDatabaseName(file);
  con.setUserName(QStringLiteral("SYSDBA"));
  con.open();
  for (const char* sql :
       {"DROP TRIGGER DETAILHISTORY_DAYENERGY", "DROP TRIGGER DETAILHISTORY_MIDAYENERGY",
        "DROP TRIGGER DETAILHISTORY_MIMONTHENERGY", "DROP TABLE DAYENERGY",
        "DROP TABLE MIDAYENERGY", "DROP TABLE MIMONTHENERGY", "DROP TABLE CONVERSIONDAYS",
        "DROP INDEX IDX_DETAILHISTORY_DATE", "DROP INDEX IDX_DETAILHISTORY_ID_DATE",
        "DROP INDEX IDX_TOTALPOWER_DATE"})
    QSqlQuery(con).exec(QString::fromLatin1(sql));  // what is not there fails, harmlessly
  con.close();
  con = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("plain"));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The settings load of a start (settings row, inverter list, start-up totals) on a fresh
// station over `home`, in ms; then `totals` more totals loads on it, their median.
std::pair<double, double> StartUpMs(const QString& home, int totals, benchmark::State& bm) {
  Station s(home);
  QElapsedTimer timer;
  timer.start();
  if (!s.settings->LoadSettings()) bm.SkipWithError(qPrintable(s.settings->LastError));
  const double start = timer.nsecsElapsed() / 1e6;
  std::vector<double> loads;
  for (int i = 0; i < totals; ++i) {
    timer.start();
    if (!s.recorder->LoadEnergyTotals()) bm.SkipWithError(qPrintable(s.recorder->LastError));
    loads.push_back(timer.nsecsElapsed() / 1e6);
  }
  return {start, Median(loads)};
}

void PlainConversion(benchmark::State& bm) {
  const QString plain = PlainHome();
  const QString own = FilledHome();
  if (plain.isEmpty() || own.isEmpty()) {
    bm.SkipWithError("no filled installation");
    return;
  }
  for (auto _ : bm) {
    MakePlainAgain(plain + QStringLiteral("/Data/2026.fdb"));
    {
      // A start ended while its conversion sums the history: how long the end waits for the
      // conversion to be cut (the next start converts the file again).
      Station s(plain);
      if (!s.settings->LoadSettings()) bm.SkipWithError(qPrintable(s.settings->LastError));
      std::this_thread::sleep_for(std::chrono::seconds(3));
      QElapsedTimer timer;
      timer.start();
      s.settings.reset();
      s.recorder.reset();
      s.dm.reset();
      bm.counters["cut_wait_ms"] = timer.nsecsElapsed() / 1e6;
    }
    {
      // The first start: the totals from the history, the conversion in the background while
      // the event loop goes on.
      Station s(plain);
      QElapsedTimer timer;
      timer.start();
      if (!s.settings->LoadSettings()) bm.SkipWithError(qPrintable(s.settings->LastError));
      bm.counters["first_start_ms"] = timer.nsecsElapsed() / 1e6;
      qint64 last = timer.nsecsElapsed(), worst = 0;
      while (s.dm->Conversions() && s.dm->Conversions()->Busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const qint64 now = timer.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
      }
      QCoreApplication::processEvents();
      bm.counters["converted_s"] = timer.nsecsElapsed() / 1e9;
      bm.counters["max_event_gap_ms"] = worst / 1e6;
      if (s.ui.lines.filter(QStringLiteral("was brought to the current layout")).isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(s.ui.lines.join(QLatin1Char('\n'))));
        bm.SkipWithError("the file was not converted");
      }
    }
    const auto [second, secondTotals] = StartUpMs(plain, 5, bm);
    const auto [ours, ourTotals] = StartUpMs(own, 5, bm);
    bm.counters["second_start_ms"] = second;
    bm.counters["own_start_ms"] = ours;
    bm.counters["second_to_own"] = second / ours;
    bm.counters["second_totals_ms"] = secondTotals;
    bm.counters["own_totals_ms"] = ourTotals;
    bm.counters["totals_ratio"] = secondTotals / ourTotals;
  }
  bm.counters["rows"] = 999.0 * kRecordingsPerDay * 59;
}
BENCHMARK(PlainConversion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
