// A full five-minute cycle of 999 inverters (a status and a chart-data read each) against the
// simulator over loopback UDP with no device delay: cycle time, commands per second and the
// station's CPU time per command. Then the CPU use of the connected station left idle. (The
// serial cycle at 9600 baud is bench_serial_cycle.)

#include "LinkTestSupport.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "link/DeviceLink.h"
#include "station/PlantModel.h"
#include "support/SimProcess.h"

#include "BenchClock.h"
#include "BenchPlant.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

using namespace qzm;
using namespace qzm::test;

namespace {

// The window's side costs nothing here: the benchmark measures the link alone.
class QuietStation : public SilentScreen, public Recording {
 public:
  bool saved = false;
  bool SaveMStatus() override { return true; }
  void SaveCycle(const QDateTime&) override { saved = true; }
};

void BM_FiveMinuteCycle999(benchmark::State& state) {
  EnsureApp();
  QTemporaryDir home;
  WriteLinearCalibration(home.path());
  Calibration calibration;
  calibration.LoadCalibration(home.path());

  SharedState shared;
  shared.ModemID = "12345678";
  const QStringList list = bench::ListPlant(shared, kMaxInverters);
  QStringList args = {"--home",      home.path(),    "--modem-id", "12345678",
                      "--inverters", list.join(','), "--sun-time", "12:00"};
  shared.iProtocol = ProtoUdp;
  shared.HostIP = "127.0.0.1";
  shared.HostPort = SimProcess::FreeUdpPort();
  shared.LocalHostPort = SimProcess::FreeUdpPort();
  args += {"--transport",   "udp",
           "--listen-port", QString::number(shared.HostPort),
           "--reply-port",  QString::number(shared.LocalHostPort)};
  SimProcess sim(args);
  if (!sim.IsReady()) {
    state.SkipWithError(sim.Error().toStdString().c_str());
    return;
  }

  Clock clock;
  bench::SetBeforeTheNoonCycle(shared, clock);
  QuietStation station;
  PlantModel plantModel(shared, clock, station.Ui(), station);
  DeviceLink link(shared, clock, calibration, station.Ui(), plantModel);
  link.ConnectAndTest();
  if (!RunUntil([&] { return link.Connected(); }, 15000)) {
    state.SkipWithError("the connection test did not pass");
    return;
  }
  link.Context().fiveMinuteTimer.stop();  // the cycle is started by hand below

  double cycleSeconds = 0, cpuSeconds = 0;
  int commands = 0;
  for (auto _ : state) {
    station.saved = false;
    shared.LastSaveMinute = 0;
    const int before = sim.FrameLog().size();
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    link.FiveMinuteTick();
    if (!RunUntil([&] { return station.saved; }, 280000)) {
      state.SkipWithError("the cycle did not end");
      return;
    }
    cycleSeconds = wall.nsecsElapsed() / 1e9;
    cpuSeconds = CpuSeconds() - cpu0;
    state.SetIterationTime(cycleSeconds);
    sim.WaitForFrames(before + 2 * kMaxInverters, 2000);
    commands = sim.FrameLog().size() - before;
  }
  int faults = 0;
  for (int n = 1; n <= kMaxInverters; ++n) faults += shared.slot(n).InverterStatus == StatusFault;

  // Connected, queues empty, patrol off, the five-minute timer ticking: what does the station
  // cost when nothing happens?
  link.Context().fiveMinuteTimer.start();
  const bool executorIdle = !link.Context().executorTimer.isActive();
  const double idle0 = CpuSeconds();
  QElapsedTimer idleWall;
  idleWall.start();
  {
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  const double idleCpuPercent = 100.0 * (CpuSeconds() - idle0) / (idleWall.nsecsElapsed() / 1e9);

  state.counters["cycle_s"] = cycleSeconds;
  state.counters["commands"] = commands;
  state.counters["commands_per_s"] = commands / cycleSeconds;
  state.counters["ms_per_command"] = 1000.0 * cycleSeconds / commands;
  state.counters["station_cpu_us_per_command"] = 1e6 * cpuSeconds / commands;
  state.counters["faults"] = faults;
  state.counters["idle_cpu_percent"] = idleCpuPercent;
  state.counters["idle_executor_stopped"] = executorIdle;
  link.DisConnect();
}

BENCHMARK(BM_FiveMinuteCycle999)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
