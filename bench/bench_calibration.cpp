// Start-up cost of reading a full calibration set: 10 rows x 6 models, about 8200 keys a file.
#include "CalibrationWriter.h"
#include "core/Calibration.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_LoadCalibration(benchmark::State& state) {
  QTemporaryDir dir;
  QString error;
  if (!dir.isValid() || !qzm::WriteCalibrationSet(dir.path(), &error)) {
    state.SkipWithError("cannot write the calibration set");
    return;
  }
  qzm::Calibration cal;
  for (auto _ : state) {
    const bool ok = cal.LoadCalibration(dir.path(), &error);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("load failed");
  }
  state.SetItemsProcessed(state.iterations() * 60);  // files
}
BENCHMARK(BM_LoadCalibration)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LookUpChain(benchmark::State& state) {
  // One status answer's worth of look-ups, as the link does per inverter.
  QTemporaryDir dir;
  qzm::WriteCalibrationSet(dir.path());
  qzm::Calibration cal;
  cal.LoadCalibration(dir.path());
  int code = 0;
  for (auto _ : state) {
    code = (code + 7) & 1023;
    const qzm::Fixed4 v = cal.CalAcVoltage(4, 1024 + code % 384 + 1, code % 10);
    const qzm::Fixed4 i = cal.CalAcCurrent(4, code, code % 10, v);
    benchmark::DoNotOptimize(cal.CalPower(4, code, code % 10, v, i * v / 10000));
    benchmark::DoNotOptimize(cal.CalDcCurrent(4, code, code % 10));
    benchmark::DoNotOptimize(cal.CalDcVoltage(4, code, code % 10));
    benchmark::DoNotOptimize(cal.CalTemperature(code & 255, code % 10));
  }
}
BENCHMARK(BM_LookUpChain);

}  // namespace

BENCHMARK_MAIN();
