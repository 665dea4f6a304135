// The energy list on real embedded database files: 999 inverters, a year file of 999 x 170
// recordings x 60 days (10.2 million history rows, 1 March to 29 April), and for the years
// layout eleven such files (2016..2026).
//
// List/0..2: the days (March), months and years layouts as the window loads them (one
// grouped statement per year file over the per-inverter day and month energy) plus the table.
// As in the station, the current year's file is open for the recording; the years layout
// takes the ten closed years' sums from the system database (kept by an earlier list).
// ListYearsFirst: the years layout with nothing kept, as the first list after the closed
// years' files changed: all eleven files are read, and the closed years' sums are kept.
// PerInverterBaseline/0..2: the same lists with one statement per inverter (and per year
// file), the way the list was first specified: the baseline. It takes minutes per file, so
// the years layout is measured on one of its eleven files (the whole list costs eleven
// times as much).
// ExportXls: the 999-row days table written as an .xls workbook.
// ExportAllYears: `qzmstation --export-energy all` (RunEnergyExport, in this process) beside
// the window's years list with the closed years' sums kept, in one run: five of each after
// one that keeps the sums, their medians (list_ms, export_ms) and the ratio it is judged by
// (export_to_list); files_touched counts the closed years' files whose identity (inode,
// size, change time) the timed exports changed.
//
// The filled installation is kept in QZM_BENCH_DIR (default: a folder beside the binary)
// because filling it takes minutes.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "HistoryFill.h"
#include "KeptInstallation.h"
#include "app/EnergyExportCommand.h"
#include "core/EnergyTable.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "export/EnergyExport.h"
#include "storage/ClosedYearSums.h"
#include "storage/DataModule.h"
#include "storage/EnergyListReader.h"
#include "storage/InstallationPaths.h"

namespace {

using namespace qzm;

constexpr int kInverters = 999;
constexpr int kRecordingsPerDay = 170;
constexpr int kDays = 60;
constexpr int kYear = 2026;
const QDate kFirstDay(kYear, 3, 1);

struct Station {
  explicit Station(const QString& home) {
    state.iLanguage = 1;
    state.CurDataYear = kYear;
    dm = std::make_unique<TDM>(state, ReadInstallation(home), ui);
    dm->SetupSysCon();
    dm->SetupDetailCon(dm->YearFilePath(kYear));
    reader = std::make_unique<EnergyListReader>(state, *dm);
  }
  SharedState state;
  SilentScreen ui;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<EnergyListReader> reader;
};

QString FilledHome() {
  return KeptInstallation(
      // "months": filled with the per-month table (an older fill lacks it).
      QStringLiteral("energy-bench-data"), QStringLiteral("list-months"), [](const QString& home) {
        std::fprintf(stderr, "filling %d days of %d inverters (once)...\n", kDays, kInverters);
        Station s(home);
        const QString file = s.dm->OpenYearFile(kYear);
        s.dm->SetupMonthCon(file);
        HistoryFill fill;
        fill.firstDay = kFirstDay;
        fill.days = kDays;
        fill.inverters = kInverters;
        fill.recordingsPerDay = kRecordingsPerDay;
        fill.kwhExpression = QStringLiteral("(MOD(:i, 50) + MOD(:s, 17)) * 0.0001");
        if (!s.dm->Connect(s.dm->MonthCon, true) || !FillHistory(s.dm->MonthCon, fill))
          return false;
        s.dm->Connect(s.dm->MonthCon, false);
        // The other ten years: copies of the filled file.
        for (int y = kFirstListYear; y < kYear; ++y)
          if (!QFile::copy(file, home + QStringLiteral("/Data/%1.fdb").arg(y))) return false;
        return true;
      });
}

const struct {
  int year, month;
  const char* label;
} kLayouts[] = {{kYear, 3, "days of March"}, {kYear, 0, "months"}, {0, 0, "years 2016..2026"}};
const char* const kBaselineYearsLabel = "years: one file of 11";

// A station over the filled installation; none (and the benchmark skipped) without one.
std::unique_ptr<Station> FilledStation(benchmark::State& bm) {
  const QString home = FilledHome();
  if (home.isEmpty()) {
    bm.SkipWithError("no filled installation");
    return nullptr;
  }
  return std::make_unique<Station>(home);
}

void List(benchmark::State& bm) {
  const auto station = FilledStation(bm);
  if (!station) return;
  Station& s = *station;
  const auto& layout = kLayouts[bm.range(0)];
  int rows = 0;
  for (auto _ : bm) {
    EnergySums sums;
    QString error;
    if (s.reader->ReadEnergy(layout.year, layout.month, kYear, &sums, &error) != EnergySource::Ok)
      bm.SkipWithError(qPrintable(error));
    const Sheet sheet = EnergySheet(layout.year, layout.month, kYear, sums, EnergyTextsOf(s.state));
    rows = sheet.rows();
  }
  bm.counters["rows"] = rows;
  bm.SetLabel(layout.label);
}
BENCHMARK(List)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ListYearsFirst(benchmark::State& bm) {
  const auto station = FilledStation(bm);
  if (!station) return;
  Station& s = *station;
  int rows = 0;
  for (auto _ : bm) {
    bm.PauseTiming();
    QString error;
    if (!s.dm->ConnectSys(true) || !ClosedYearSums::Forget(s.dm->SysCon, &error))
      bm.SkipWithError(qPrintable(s.dm->LastError + error));
    s.dm->ConnectSys(false);
    bm.ResumeTiming();
    EnergySums sums;
    if (s.reader->ReadEnergy(0, 0, kYear, &sums, &error) != EnergySource::Ok)
      bm.SkipWithError(qPrintable(error));
    rows = EnergySheet(0, 0, kYear, sums, EnergyTextsOf(s.state)).rows();
  }
  bm.counters["rows"] = rows;
}
BENCHMARK(ListYearsFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One statement per inverter (and per year file) after the list of inverters.
bool PerInverter(QSqlDatabase& con, int year, int month, EnergySums* sums) {
  QSqlQuery ids(con);
  ids.setForwardOnly(true);
  if (year == 0 || month == 0) {
    ids.prepare(QStringLiteral("SELECT DISTINCT MIID FROM DETAILHISTORY ORDER BY MIID"));
  } else {
    ids.prepare(
        QStringLiteral("SELECT DISTINCT MIID FROM DETAILHISTORY WHERE "
                       "EXTRACT(YEAR FROM MIDATE)=? AND EXTRACT(MONTH FROM MIDATE)=? "
                       "ORDER BY MIID"));
    ids.addBindValue(year);
    ids.addBindValue(month);
  }
  if (!ids.exec()) return false;
  QStringList list;
  while (ids.next()) list << ids.value(0).toString();
  QSqlQuery q(con);
  q.setForwardOnly(true);
  if (year == 0)
    q.prepare(
        QStringLiteral("SELECT EXTRACT(YEAR FROM MIDATE), SUM(MIPOWERKWHFIVE) FROM "
                       "DETAILHISTORY WHERE MIID=? GROUP BY 1 ORDER BY 1"));
  else if (month == 0)
    q.prepare(
        QStringLiteral("SELECT EXTRACT(MONTH FROM MIDATE), SUM(MIPOWERKWHFIVE) FROM "
                       "DETAILHISTORY WHERE EXTRACT(YEAR FROM MIDATE)=? AND MIID=? "
                       "GROUP BY 1 ORDER BY 1"));
  else
    q.prepare(
        QStringLiteral("SELECT EXTRACT(DAY FROM MIDATE), SUM(MIPOWERKWHFIVE) FROM "
                       "DETAILHISTORY WHERE EXTRACT(YEAR FROM MIDATE)=? AND "
                       "EXTRACT(MONTH FROM MIDATE)=? AND MIID=? GROUP BY 1 ORDER BY 1"));
  for (const QString& id : list) {
    if (year != 0) q.addBindValue(year);
    if (year != 0 && month != 0) q.addBindValue(month);
    q.addBindValue(id);
    if (!q.exec()) return false;
    sums->ids.insert(id);
    while (q.next()) sums->kwh[id][q.value(0).toInt()] = q.value(1).toDouble();
  }
  return true;
}

void PerInverterBaseline(benchmark::State& bm) {
  const auto station = FilledStation(bm);
  if (!station) return;
  Station& s = *station;
  const auto& layout = kLayouts[bm.range(0)];
  int rows = 0;
  for (auto _ : bm) {
    EnergySums sums;
    const int first = layout.year == 0 ? kYear : layout.year;  // one file of the years
    const int last = layout.year == 0 ? kYear : layout.year;
    for (int y = first; y <= last; ++y) {
      s.dm->SetupMonthCon(s.dm->OpenYearFile(y));
      if (!s.dm->Connect(s.dm->MonthCon, true) ||
          !PerInverter(s.dm->MonthCon, layout.year, layout.month, &sums))
        bm.SkipWithError("query failed");
      s.dm->Connect(s.dm->MonthCon, false);
    }
    rows = EnergySheet(layout.year, layout.month, kYear, sums, EnergyTextsOf(s.state)).rows();
  }
  bm.counters["rows"] = rows;
  bm.SetLabel(layout.year == 0 ? kBaselineYearsLabel : layout.label);
}
BENCHMARK(PerInverterBaseline)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// What a year file costs before any statement: opening it in the embedded engine.
void AttachYearFile(benchmark::State& bm) {
  const auto station = FilledStation(bm);
  if (!station) return;
  Station& s = *station;
  s.dm->SetupMonthCon(s.dm->OpenYearFile(kYear));
  for (auto _ : bm) {
    if (!s.dm->Connect(s.dm->MonthCon, true)) bm.SkipWithError(qPrintable(s.dm->LastError));
    s.dm->Connect(s.dm->MonthCon, false);
  }
}
BENCHMARK(AttachYearFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void ExportXls(benchmark::State& bm) {
  const auto station = FilledStation(bm);
  if (!station) return;
  Station& s = *station;
  EnergySums sums;
  QString error;
  s.reader->ReadEnergy(kYear, 3, kYear, &sums, &error);
  const Sheet sheet = EnergySheet(kYear, 3, kYear, sums, EnergyTextsOf(s.state));
  QTemporaryDir out;
  const QString file = out.filePath(QStringLiteral("list.xls"));
  for (auto _ : bm) {
    if (!ExportSheet(sheet, file, ExportFormat::Xls, kEnergyHeaderRows, kEnergyFixedColumns,
                     &error))
      bm.SkipWithError(qPrintable(error));
  }
  bm.counters["rows"] = sheet.rows();
  bm.counters["bytes"] = QFileInfo(file).size();
}
BENCHMARK(ExportXls)->Unit(benchmark::kMillisecond)->UseRealTime();

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void ExportAllYears(benchmark::State& bm) {
  const QString home = FilledHome();
  if (home.isEmpty()) {
    bm.SkipWithError("no filled installation");
    return;
  }
  constexpr int kRuns = 5;
  std::vector<double> listed, exported;
  int touched = 0;
  QElapsedTimer timer;
  for (auto _ : bm) {
    {
      Station s(home);
      EnergySums sums;
      QString error;
      for (int i = 0; i <= kRuns; ++i) {  // the first keeps the closed years' sums
        timer.start();
        if (s.reader->ReadEnergy(0, 0, kYear, &sums, &error) != EnergySource::Ok)
          bm.SkipWithError(qPrintable(error));
        EnergySheet(0, 0, kYear, sums, EnergyTextsOf(s.state));
        if (i > 0) listed.push_back(timer.nsecsElapsed() / 1e6);
      }
    }  // the station lets its files go: the export's engine would be refused them
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("all.xls"));
    QString text;
    QTextStream err(&text);
    std::vector<std::optional<FileIdentity>> before;
    for (int i = 0; i <= kRuns; ++i) {
      if (i == 1)
        for (int y = kFirstListYear; y <= kYear; ++y)
          before.push_back(IdentityOf(home + QStringLiteral("/Data/%1.fdb").arg(y)));
      timer.start();
      if (RunEnergyExport(home, QStringLiteral("all"), file, err) != 0)
        bm.SkipWithError(qPrintable(text));
      if (i > 0) exported.push_back(timer.nsecsElapsed() / 1e6);
    }
    for (int y = kFirstListYear; y <= kYear; ++y)
      touched += IdentityOf(home + QStringLiteral("/Data/%1.fdb").arg(y)) !=
                 before[static_cast<size_t>(y - kFirstListYear)];
  }
  bm.counters["list_ms"] = Median(listed);
  bm.counters["export_ms"] = Median(exported);
  bm.counters["export_to_list"] = Median(exported) / Median(listed);
  bm.counters["files_touched"] = touched;
}
BENCHMARK(ExportAllYears)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
