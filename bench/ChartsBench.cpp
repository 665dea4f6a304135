// The chart loads on year files of a large plant: 999 inverters x 170 recordings a day, for
// 20 and for 60 days (about 3.4 and 10.2 million history rows), to show whether a load's time
// grows with the file. Each load is the real one: the read by MIDATE range, the points, and
// drawing the chart (offscreen). Each prints its CPU time and its ratio to a 16 ms frame.
//
// The filled installations are kept in QZM_BENCH_DIR (default: a folder beside the binary)
// because filling them takes minutes.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

#include "BenchClock.h"
#include "KeptInstallation.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "storage/DataModule.h"
#include "storage/HistoryReads.h"
#include "storage/InstallationPaths.h"
#include "ui/charts/MainCharts.h"
#include "ui/charts/TMeasurementChartForm.h"

namespace {

using namespace qzm;

const QDate kDay(2026, 6, 10);
constexpr int kRecordingsPerDay = 170;
constexpr double kFrameMs = 16.0;  // one frame of the screen: a load should fit well inside

bool FillDays(const QString& home, int days) {
  SharedState state;
  SilentScreen ui;
  QuietDialogs dialogs;
  TDM dm(state, ReadInstallation(home), ui);
  dm.SetupDetailCon(dm.OpenYearFile(2026));
  if (!dm.ConnectDetail(true)) return false;
  std::fprintf(stderr, "filling %d days of 999 inverters (once)...\n", days);
  const QDate last(2026, 6, 15);
  for (int d = 0; d < days; ++d) {
    const QDateTime first(last.addDays(-d), QTime(6, 0));
    QSqlQuery q(dm.DetailCon);
    const QString block =
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE s INTEGER = 0; DECLARE i INTEGER; DECLARE t TIMESTAMP; "
            "DECLARE p NUMERIC(18,4); BEGIN "
            "WHILE (s < %1) DO BEGIN "
            "t = DATEADD(5 * s MINUTE TO TIMESTAMP '%2'); i = 1; p = 10 + MOD(s * 7, 250); "
            "WHILE (i <= 999) DO BEGIN "
            "INSERT INTO DETAILHISTORY(MIID, MIMODEL, MIDATE, MISTATUS, MIPOWERADC, MIPOWERVDC, "
            "MIPOWERAAC, MIPOWERVAC, MIPOWERFIVE, MIPOWERKWHFIVE) VALUES ('2' || LPAD(:i, 3, "
            "'0'), 1, :t, 0, 5.2, 40.5, 0.9, 230.1, :p, 0.0137); i = i + 1; END "
            "INSERT INTO TOTALPOWER(MIDATE, MIPOWERFIVE, MIPOWERKWHFIVE) "
            "VALUES (:t, :p * 999, 13.6863); s = s + 1; END END")
            .arg(kRecordingsPerDay)
            .arg(first.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    dm.DetailCon.transaction();
    if (!q.exec(block)) {
      std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
      return false;
    }
    dm.DetailCon.commit();
  }
  dm.ConnectDetail(false);
  return true;
}

// The filled installation, made once and kept for later runs.
QString FilledHome(int days) {
  return KeptInstallation(QStringLiteral("charts-bench-data"), QStringLiteral("days%1").arg(days),
                          [days](const QString& home) { return FillDays(home, days); });
}

// A station's chart side over a filled installation.
struct Charts {
  explicit Charts(const QString& home) {
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    state.CurDataYear = 2026;
    state.DayChartFrom = 6;
    state.DayChartTo = 20;
    state.MaxInverterNum = 999;
    dm = std::make_unique<TDM>(state, ReadInstallation(home), ui);
    dm->SetupDetailCon(dm->OpenYearFile(2026));
    reads = std::make_unique<HistoryReads>(state, *dm);
    charts = std::make_unique<MainCharts>(
        state, clock, ui, dialogs, [this] { return reads.get(); }, selected);
    charts->resize(900, 300);
  }
  Clock clock;
  SharedState state;
  QString selected;  // the charts' subject: empty for the plant
  SilentScreen ui;
  QuietDialogs dialogs;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<HistoryReads> reads;
  std::unique_ptr<MainCharts> charts;
};

enum Load { DaySingle, DayTotal, MonthSingle, MonthTotal, Measurement };

void ChartLoad(benchmark::State& bm) {
  const int days = static_cast<int>(bm.range(1));
  const QString home = FilledHome(days);
  if (home.isEmpty()) {
    bm.SkipWithError("no filled installation");
    return;
  }
  Charts c(home);
  const auto load = static_cast<Load>(bm.range(0));
  c.selected = load == DayTotal || load == MonthTotal ? QString() : QStringLiteral("2500");
  TMeasurementChartForm window(FamilyOf(qzm::Measurement::DcVoltage), c.state, c.clock, c.ui,
                               c.dialogs, [&c] { return c.reads.get(); });
  // Measured warm, as on a running station: one untimed load first.
  c.charts->GetDayChart2(kDay.addDays(-1));
  const double cpu0 = CpuSeconds();
  for (auto _ : bm) {
    switch (load) {
      case DaySingle:
        c.charts->GetDayChart2(kDay);
        break;
      case DayTotal:
        c.charts->GetDayChart1(kDay);
        break;
      case MonthSingle:
      case MonthTotal:
        c.charts->GetMonthChart(2026, 6);
        break;
      case Measurement:
        window.LoadDetail(kDay, QStringLiteral("2500"));
        break;
    }
  }
  const char* labels[] = {"one inverter's day", "plant's day", "one inverter's month",
                          "plant's month", "measurement window"};
  bm.SetLabel(labels[load]);
  // The process's CPU time per load (the embedded engine's threads too), against one frame.
  const double cpuMs = 1000.0 * (CpuSeconds() - cpu0) / static_cast<double>(bm.iterations());
  bm.counters["cpu_ms"] = cpuMs;
  bm.counters["cpu_per_frame"] = cpuMs / kFrameMs;
  bm.counters["history_rows"] = 999.0 * kRecordingsPerDay * days;
  bm.counters["max_point"] = c.charts->day.CurMaxPower;
  bm.counters["max_bar"] = c.charts->month.CurMaxPowerKWH;
}
BENCHMARK(ChartLoad)
    ->ArgsProduct({{DaySingle, DayTotal, MonthSingle, MonthTotal, Measurement}, {20, 60}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
