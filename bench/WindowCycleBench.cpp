// A five-minute cycle of 999 inverters against the simulator over loopback UDP, once with the
// headless screen and once with the real main window (offscreen platform) showing 999 tiles.
// The window should keep up with the link: its cycle at most 1.5 x the headless one, measured
// in the same run, and at most 0.1 ms of CPU per answer beyond the headless station's,
// painting and panel refreshes included.

#include "LinkTestSupport.h"
#include "UiFakes.h"
#include "core/CalibratedPower.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "link/DeviceLink.h"
#include "station/PlantModel.h"
#include "support/SimProcess.h"
#include "ui/main/TMainForm.h"

#include "BenchClock.h"
#include "BenchPlant.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>

using namespace qzm;
using namespace qzm::test;

namespace {

constexpr int kAnswersPerCycle = 2 * kMaxInverters;  // a status and a chart-data read each

// A plant of 999 inverters and the simulator answering for all of them over loopback UDP.
struct Plant {
  QTemporaryDir home;
  Calibration calibration;
  SharedState shared;
  Clock clock;
  std::unique_ptr<SimProcess> sim;

  Plant() {
    WriteLinearCalibration(home.path());
    calibration.LoadCalibration(home.path());
    shared.iLanguage = 1;
    shared.ModemID = "12345678";
    shared.SysTitle = "Plant";
    shared.CompanyName = "Plant";
    const QStringList list = bench::ListPlant(shared, kMaxInverters);
    shared.iProtocol = ProtoUdp;
    shared.HostIP = "127.0.0.1";
    shared.HostPort = SimProcess::FreeUdpPort();
    shared.LocalHostPort = SimProcess::FreeUdpPort();
    sim = std::make_unique<SimProcess>(QStringList{
        "--home", home.path(), "--modem-id", "12345678", "--inverters", list.join(','),
        "--sun-time", "12:00", "--transport", "udp", "--listen-port",
        QString::number(shared.HostPort), "--reply-port", QString::number(shared.LocalHostPort)});
    bench::SetBeforeTheNoonCycle(shared, clock);
  }
};

// The cycle ends where its last save is asked for: marked there, to the nanosecond.
struct CycleEndRecording : NoRecording {
  bool saved = false;
  qint64 savedAtNs = 0;
  void SaveCycle(const QDateTime&) override {
    savedAtNs = MarkNs();
    saved = true;
  }
};

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct CycleTimes {
  double wall = 0;
  double cpu = 0;
};

// One cycle started by hand and run until its last save; a wall time of 0 when it did not end.
// The wall time ends with the last save, the CPU time one second later: what the window left
// for later (coalesced refreshes, painting) belongs to the cycle too.
CycleTimes RunOneCycle(DeviceLink& link, CycleEndRecording& recording, SharedState& shared) {
  link.Context().fiveMinuteTimer.stop();
  recording.saved = false;
  shared.LastSaveMinute = 0;
  const double cpu0 = CpuSeconds();
  const qint64 start = MarkNs();
  link.FiveMinuteTick();
  if (!RunUntil([&] { return recording.saved; }, 280000)) return {};
  const double wallSeconds = (recording.savedAtNs - start) / 1e9;
  Settle(1000);
  return {wallSeconds, CpuSeconds() - cpu0};
}

struct HeadlessStation : SilentScreen, CycleEndRecording {};

CycleTimes HeadlessCycle(std::string* error) {
  Plant plant;
  if (!plant.sim->IsReady()) {
    *error = plant.sim->Error().toStdString();
    return {};
  }
  HeadlessStation station;
  PlantModel plantModel(plant.shared, plant.clock, station.Ui(), station);
  DeviceLink link(plant.shared, plant.clock, plant.calibration, station.Ui(), plantModel);
  link.ConnectAndTest();
  if (!RunUntil([&] { return link.Connected(); }, 15000)) {
    *error = "the headless connection test did not pass";
    return {};
  }
  const CycleTimes t = RunOneCycle(link, station, plant.shared);
  link.DisConnect();
  return t;
}

// The window's actions reach the real link; everything else is recorded.
struct LinkActions : FakeActions {
  DeviceLink* link = nullptr;
  bool isConnected() const override { return link && link->Connected(); }
  void connectAndTest() override { link->ConnectAndTest(); }
  void disconnect() override { link->DisConnect(); }
};

CycleTimes WindowCycle(std::string* error) {
  Plant plant;
  if (!plant.sim->IsReady()) {
    *error = plant.sim->Error().toStdString();
    return {};
  }
  LinkActions actions;
  TMainForm form(plant.shared, {}, actions, plant.clock, CalibratedPower(plant.calibration));
  CycleEndRecording recording;
  PlantModel plantModel(plant.shared, plant.clock, form.Ui(), recording);
  DeviceLink link(plant.shared, plant.clock, plant.calibration, form.Ui(), plantModel);
  actions.link = &link;
  form.resize(1600, 1000);
  form.show();  // the first show lists the 999 tiles and connects
  if (!RunUntil([&] { return link.Connected(); }, 15000)) {
    *error = "the window's connection test did not pass";
    return {};
  }
  // The window has been painted once before the cycle, as it was long before a real one.
  if (!QTest::qWaitForWindowExposed(&form)) {
    *error = "the window was not shown";
    return {};
  }
  Settle(500);
  const CycleTimes t = RunOneCycle(link, recording, plant.shared);
  link.DisConnect();
  form.ExitWithoutQuestion();
  return t;
}

void BM_WindowCycle999(benchmark::State& state) {
  CycleTimes headless, window;
  for (auto _ : state) {
    std::string error;
    headless = HeadlessCycle(&error);
    if (headless.wall > 0) window = WindowCycle(&error);
    if (headless.wall <= 0 || window.wall <= 0) {
      state.SkipWithError(error.empty() ? "the cycle did not end" : error.c_str());
      return;
    }
    state.SetIterationTime(window.wall);
  }
  state.counters["headless_cycle_s"] = headless.wall;
  state.counters["headless_cpu_s"] = headless.cpu;
  state.counters["window_cycle_s"] = window.wall;
  state.counters["window_cpu_s"] = window.cpu;
  state.counters["window_per_headless"] = window.wall / headless.wall;
  state.counters["window_cpu_ms_per_answer"] = 1000.0 * window.cpu / kAnswersPerCycle;
  state.counters["beyond_headless_cpu_ms_per_answer"] =
      1000.0 * (window.cpu - headless.cpu) / kAnswersPerCycle;
}

BENCHMARK(BM_WindowCycle999)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
