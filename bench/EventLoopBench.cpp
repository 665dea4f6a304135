// How long the window's event loop is held up through 999-inverter poll cycles and the saves of
// their records: the real station and main window (offscreen platform) on an installation whose
// current-year file holds 10 million history rows, polling the simulator over loopback UDP.
// A 5 ms precise timer stands for a window manager's ping (EventLoopProbe.h). A cycle is
// measured from its start to its end, its save from the cycle's end until the writer has
// nothing waiting (seen from the ping: a Flush in the window's thread would hold up the very
// loop measured). Cycles follow each other, a second apart, for about 35 s. The goal: at most
// 2 pings later than 16 ms and none later than 33 ms. Pings later than 16 ms (or
// QZM_BENCH_LIST_MS) are listed on stderr with the phase they fell in and what held them up.
//
// Run on the current year alone (/0) and on a ten-year history (/10: ten closed years'
// files before it, kClosedYearDays days of 999 inverters each), since nothing the window
// does through a cycle and its save may grow with the years behind it.
//
// The installations are filled once (minutes) and kept in QZM_BENCH_DIR (default: a folder
// beside the binary); the rows a run records go again at its end.

#include "HistoryFill.h"
#include "KeptInstallation.h"
#include "PlantConfig.h"
#include "core/CalibratedPower.h"
#include "core/Calibration.h"
#include "core/ui/SilentScreen.h"
#include "station/Station.h"
#include "storage/DataModule.h"
#include "storage/EmbeddedEngine.h"
#include "storage/InstallationPaths.h"
#include "support/SimProcess.h"
#include "ui/main/TMainForm.h"

#include "BenchClock.h"
#include "EventLoopProbe.h"

#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace qzm;

namespace {

// The filled days end the day before; the run's cycles are that day's first, from 12:05.
const QDate kToday(2026, 6, 15);
constexpr int kFilledDays = 59;      // 999 x 170 x 59: 10 million history rows
constexpr int kClosedYearDays = 10;  // 1.7 million rows in each closed year's file
constexpr int kPingMs = 5;
constexpr double kRunSeconds = 35;
constexpr int kMinCycles = 3;
constexpr int kCycleTimeoutMs = 60000;
constexpr int kSaveTimeoutMs = 120000;

const char* const kModemId = "12345678";

QStringList InverterIds() {
  QStringList ids;
  for (int i = 1; i <= kMaxInverters; ++i)
    ids << QStringLiteral("2%1").arg(i, 3, 10, QLatin1Char('0'));
  return ids;
}

// The plant as a finished setup stores it, reaching the simulator on this run's ports.
bool Configure(const QString& home, quint16 hostPort, quint16 localPort) {
  PlantConfig plant;
  plant.ModemID = QString::fromLatin1(kModemId);
  plant.Protocol = 1;  // UDP
  plant.HostIP = QStringLiteral("127.0.0.1");
  plant.HostPort = hostPort;
  plant.LocalHostPort = localPort;
  plant.DayChartFrom = 1;
  plant.DayChartTo = 24;
  plant.AutoPatrol = false;
  plant.InverterIDs = InverterIds();
  QString error;
  if (ConfigurePlant(home, plant, &error)) return true;
  std::fprintf(stderr, "%s\n", qPrintable(error));
  return false;
}

// Runs `work` on an attachment of a year's file of the installation (made when missing).
template <typename Work>
bool OnYearFile(const QString& home, Work work, int year = kToday.year()) {
  SharedState state;
  SilentScreen ui;
  TDM dm(state, ReadInstallation(home), ui);
  dm.SetupDetailCon(dm.OpenYearFile(year));
  if (!dm.ConnectDetail(true)) return false;
  const bool ok = work(dm.DetailCon);
  dm.CloseDatabases();
  return ok;
}

bool Fill(const QString& home, int closedYears) {
  if (!Configure(home, 9, 9)) return false;  // every run sets its own ports
  for (int year = kToday.year() - closedYears; year < kToday.year(); ++year) {
    std::fprintf(stderr, "filling %d days of %d (once)...\n", kClosedYearDays, year);
    const bool ok = OnYearFile(
        home,
        [year](QSqlDatabase& con) {
          HistoryFill fill;
          fill.firstDay = QDate(year, 6, 1);
          fill.days = kClosedYearDays;
          fill.plantRows = true;
          return FillHistory(con, fill);
        },
        year);
    if (!ok) return false;
  }
  std::fprintf(stderr, "filling %d days of 999 inverters (once)...\n", kFilledDays);
  return OnYearFile(home, [](QSqlDatabase& con) {
    HistoryFill fill;
    fill.firstDay = kToday.addDays(-kFilledDays);
    fill.days = kFilledDays;
    fill.plantRows = true;
    return FillHistory(con, fill);
  });
}

// The rows of the day recorded on: a run leaves the kept file as it was filled. The count
// afterwards reads the deleted versions once, so their garbage is gone before the next run.
bool RemoveRecordedDay(const QString& home) {
  return OnYearFile(home, [](QSqlDatabase& con) {
    const QDateTime from(kToday, QTime(0, 0));
    con.transaction();
    for (const char* table : {"DETAILHISTORY", "TOTALPOWER"}) {
      QSqlQuery q(con);
      q.prepare(QStringLiteral("DELETE FROM %1 WHERE MIDATE >= ?").arg(QLatin1String(table)));
      q.addBindValue(from);
      if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        con.rollback();
        return false;
      }
    }
    con.commit();
    QSqlQuery count(con);
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM DETAILHISTORY WHERE MIDATE >= ?"));
    count.addBindValue(from);
    return count.exec() && count.next();
  });
}

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Figures {
  double seconds = 0;  // the probe's run
  int pings = 0;
  int late16 = 0;
  int late33 = 0;
  double worstMs = 0;
  int cycles = 0;
  double cycleSeconds = 0;  // the mean
  double cycleMaxSeconds = 0;
  double saveSeconds = 0;  // the mean
  double saveMaxSeconds = 0;
};

bool Measure(const QString& home, Figures* figures, std::string* error) {
  const quint16 hostPort = SimProcess::FreeUdpPort();
  const quint16 localPort = SimProcess::FreeUdpPort();
  if (!Configure(home, hostPort, localPort)) {
    *error = "the plant could not be configured";
    return false;
  }
  SimProcess sim({"--home", home, "--modem-id", kModemId, "--inverters", InverterIds().join(','),
                  "--sun-time", "12:00", "--transport", "udp", "--listen-port",
                  QString::number(hostPort), "--reply-port", QString::number(localPort)});
  if (!sim.IsReady()) {
    *error = sim.Error().toStdString();
    return false;
  }

  SharedState state;
  Clock clock;
  // Between boundaries: nothing is polled until a cycle is started by hand.
  const QDateTime first(kToday, QTime(12, 5));
  clock.set(first.addSecs(-120));
  const StationConfig config = ReadStationConfig(home);
  Calibration calibration;
  if (!calibration.LoadCalibration(config.installation.HomeDir)) {
    *error = "no calibration";
    return false;
  }
  auto station = std::make_unique<qzm::Station>(state, config, clock, calibration);
  state.bFirstRun = false;
  auto window =
      std::make_unique<TMainForm>(state, config, *station, clock, CalibratedPower(calibration));
  station->Build(window->Ui(), *window, &window->HostFields());
  station->StartDatabaseEngine();
  window->setGeometry(0, 0, 1600, 1000);
  window->show();  // loads the settings and the charts, then connects
  DeviceLink& link = station->link();
  if (window->StartFailed() || !RunUntil([&] { return link.Connected(); }, 30000)) {
    *error = "the station did not connect";
    return false;
  }
  // The writer's start (the current year's index statistics) is done before anything is
  // measured, and the window has painted what the start showed.
  station->recorder().Flush();
  Settle(2000);

  auto probe = std::make_unique<PingProbe>(*static_cast<ProbedApplication*>(qApp), kPingMs);
  if (qEnvironmentVariableIsSet("QZM_BENCH_LIST_MS"))
    probe->SetListMs(qEnvironmentVariableIntValue("QZM_BENCH_LIST_MS"));
  // The save is over once the writer has nothing waiting, as a ping sees it.
  bool ended = false;
  bool saving = false;
  qint64 saveStart = 0;
  double saveSeconds = 0;
  probe->onPing = [&](qint64 now) {
    if (!saving || station->recorder().State().waiting > 0) return;
    saving = false;
    saveSeconds = (now - saveStart) / 1e9;
    probe->SetPhase("idle");
  };
  QObject::connect(&link, &DeviceLink::cycleEnded, probe.get(), [&] {
    ended = saving = true;
    saveStart = probe->ElapsedNs();
    probe->SetPhase("save");
  });
  probe->SetPhase("idle");
  probe->Start();
  Settle(1000);
  bool ok = true;
  for (int k = 0; k < kMinCycles || probe->ElapsedNs() < kRunSeconds * 1e9; ++k) {
    clock.set(first.addSecs(300 * k));
    ended = false;
    probe->SetPhase("cycle");
    const qint64 start = probe->ElapsedNs();
    link.FiveMinuteTick();
    if (!RunUntil([&] { return ended; }, kCycleTimeoutMs)) {
      *error = "a cycle did not end";
      ok = false;
      break;
    }
    const double cycle = (saveStart - start) / 1e9;
    if (!RunUntil([&] { return !saving; }, kSaveTimeoutMs)) {
      *error = "a save was not committed";
      ok = false;
      break;
    }
    ++figures->cycles;
    figures->cycleSeconds += cycle;
    figures->cycleMaxSeconds = std::max(figures->cycleMaxSeconds, cycle);
    figures->saveSeconds += saveSeconds;
    figures->saveMaxSeconds = std::max(figures->saveMaxSeconds, saveSeconds);
    Settle(1000);  // what the window and the writer do after the commit belongs to the cycle
  }
  probe->Stop();
  figures->seconds = probe->ElapsedNs() / 1e9;
  figures->pings = probe->pings;
  figures->late16 = probe->late16;
  figures->late33 = probe->late33;
  figures->worstMs = probe->worstMs;
  if (figures->cycles > 0) {
    figures->cycleSeconds /= figures->cycles;
    figures->saveSeconds /= figures->cycles;
  }
  probe.reset();
  station->exitSaves();
  window.reset();
  station.reset();
  return ok;
}

// The argument: the closed years' files before the current one.
void BM_EventLoopThroughCycles999(benchmark::State& bm) {
  PrepareEmbeddedEngine();
  const int closedYears = static_cast<int>(bm.range(0));
  QString name = QStringLiteral("plant999-days%1").arg(kFilledDays);
  if (closedYears > 0) name += QStringLiteral("-closed%1x%2").arg(closedYears).arg(kClosedYearDays);
  const QString home =
      KeptInstallation(QStringLiteral("event-loop-bench-data"), name,
                       [closedYears](const QString& h) { return Fill(h, closedYears); });
  if (home.isEmpty() || !RemoveRecordedDay(home)) {
    bm.SkipWithError("no filled installation");
    return;
  }
  for (auto _ : bm) {
    Figures f;
    std::string error;
    const bool ok = Measure(home, &f, &error);
    RemoveRecordedDay(home);
    if (!ok) {
      bm.SkipWithError(error.c_str());
      return;
    }
    bm.SetIterationTime(f.seconds);
    bm.counters["pings"] = f.pings;
    bm.counters["late_16ms"] = f.late16;
    bm.counters["late_33ms"] = f.late33;
    bm.counters["worst_ms"] = f.worstMs;
    bm.counters["cycles"] = f.cycles;
    bm.counters["cycle_s"] = f.cycleSeconds;
    bm.counters["cycle_max_s"] = f.cycleMaxSeconds;
    bm.counters["save_s"] = f.saveSeconds;
    bm.counters["save_max_s"] = f.saveMaxSeconds;
  }
}
BENCHMARK(BM_EventLoopThroughCycles999)
    ->Arg(0)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ProbedApplication app(argc, argv);
  QLocale::setDefault(QLocale::c());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
