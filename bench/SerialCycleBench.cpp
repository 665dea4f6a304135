// A five-minute cycle (a status and a chart-data read per inverter) on a pty against the
// simulator pacing its answers as a 9600 baud line, for N inverters (100 by default; 999 as
// the plant's largest): the cycle time beside the time its frames take on the wire, in one
// run.
//
// The reference is the wire: every frame the simulator received (its frame log) and the
// answer it sent back, at 10 bits per byte, plus the simulator's configured answer delay (none
// here). The simulator itself waits whole milliseconds, the wire time of request and answer
// rounded down, so it runs slightly ahead of the wire: `sim_s` is that wait, and
// `station_ms_per_command` what is spent beyond it (the station's settle time after each
// answer, reading, judging, sending, and the pty's and the simulator's own latency). `settled_s` is
// the wire time with the two character times of silence the station waits after each complete
// answer (so a byte too many is not cut off); `cycle_per_settled` shows what the station costs
// beyond that rule. The cycle is timed from the five-minute tick to the save it ends in, to the
// microsecond.

#include "LinkTestSupport.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "link/DeviceLink.h"
#include "link/FrameCodec.h"
#include "station/PlantModel.h"
#include "support/SimProcess.h"

#include "BenchClock.h"
#include "BenchPlant.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace qzm;
using namespace qzm::test;

namespace {

constexpr int kBaud = 9600;
constexpr int kBitsPerByte = 10;  // start, 8 data, stop
constexpr int kAnswerDelayMs = 0;
constexpr int kSettleChars = 2;  // the silence that ends a complete serial answer

// The window's side costs nothing here: the benchmark measures the link alone. The save
// that ends the cycle stops the clock.
class QuietStation : public SilentScreen, public Recording {
 public:
  QElapsedTimer* cycle = nullptr;
  qint64 endedNs = -1;
  bool SaveMStatus() override { return true; }
  void SaveCycle(const QDateTime&) override {
    if (cycle) endedNs = cycle->nsecsElapsed();
  }
};

struct Wire {
  double seconds = 0;         // the frames' bytes at line speed, with the configured delay
  double simSeconds = 0;      // what the simulator waits: whole milliseconds per answer
  double settledSeconds = 0;  // the wire time with the settle after each answer
  qint64 bytes = 0;
};

// The frames the simulator received since `from` and their answers.
Wire WireOf(const QStringList& frames, int from) {
  Wire w;
  for (int i = from; i < frames.size(); ++i) {
    const QByteArray request = HexTextToBytes(frames[i]);
    if (request.isEmpty()) continue;
    const int bytes = request.size() + SerialAnswerLength(static_cast<unsigned char>(request[0]));
    w.bytes += bytes;
    w.simSeconds += (kAnswerDelayMs + bytes * kBitsPerByte * 1000 / kBaud) / 1000.0;
  }
  const int answers = static_cast<int>(frames.size()) - from;
  w.seconds = double(w.bytes) * kBitsPerByte / kBaud + answers * kAnswerDelayMs / 1000.0;
  w.settledSeconds = w.seconds + double(answers) * kSettleChars * kBitsPerByte / kBaud;
  return w;
}

void BM_SerialCycle(benchmark::State& state) {
  const int inverters = static_cast<int>(state.range(0));
  EnsureApp();
  QTemporaryDir home;
  WriteLinearCalibration(home.path());
  Calibration calibration;
  calibration.LoadCalibration(home.path());

  SharedState shared;
  shared.ModemID = "12345678";
  const QStringList list = bench::ListPlant(shared, inverters);
  shared.iProtocol = ProtoSerial;
  shared.BaudRate = kBaud;
  QStringList args = {"--home",      home.path(),    "--modem-id", "12345678",
                      "--inverters", list.join(','), "--sun-time", "12:00",
                      "--transport", "serial",       "--baud",     QString::number(kBaud)};
  if (kAnswerDelayMs > 0) args += {"--delay-ms", QString::number(kAnswerDelayMs)};
  SimProcess sim(args);
  if (!sim.IsReady()) {
    state.SkipWithError(sim.Error().toStdString().c_str());
    return;
  }
  shared.ModemPort = sim.PtyPath();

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
  Wire wire;
  for (auto _ : state) {
    shared.LastSaveMinute = 0;
    const int before = sim.FrameLog().size();
    QElapsedTimer cycle;
    station.cycle = &cycle;
    station.endedNs = -1;
    const double cpu0 = CpuSeconds();
    cycle.start();
    link.FiveMinuteTick();
    if (!RunUntil([&] { return station.endedNs >= 0; }, 100 * inverters + 20000)) {
      state.SkipWithError("the cycle did not end");
      return;
    }
    cycleSeconds = station.endedNs / 1e9;
    cpuSeconds = CpuSeconds() - cpu0;
    state.SetIterationTime(cycleSeconds);
    sim.WaitForFrames(before + 2 * inverters, 2000);
    const QStringList frames = sim.FrameLog();
    commands = frames.size() - before;
    wire = WireOf(frames, before);
  }
  int faults = 0;
  for (int n = 1; n <= inverters; ++n) faults += shared.slot(n).InverterStatus == StatusFault;

  state.counters["inverters"] = inverters;
  state.counters["commands"] = commands;
  state.counters["faults"] = faults;
  state.counters["cycle_s"] = cycleSeconds;
  state.counters["wire_s"] = wire.seconds;
  state.counters["cycle_per_wire"] = cycleSeconds / wire.seconds;
  state.counters["settled_s"] = wire.settledSeconds;
  state.counters["cycle_per_settled"] = cycleSeconds / wire.settledSeconds;
  state.counters["sim_s"] = wire.simSeconds;
  state.counters["station_ms_per_command"] = 1000.0 * (cycleSeconds - wire.simSeconds) / commands;
  state.counters["station_cpu_us_per_command"] = 1e6 * cpuSeconds / commands;
  link.DisConnect();
}

BENCHMARK(BM_SerialCycle)
    ->Arg(100)
    ->Arg(999)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
