// Records polling cycles of the installation's inverters the way the link does at the end of a
// cycle (status list, then history, then plant total) and kills itself (SIGKILL) in the last
// cycle after the status list was committed and before the history was: a power cut at the
// worst moment.
//
//   kill_between_saves HOME "yyyy-MM-dd hh:mm" CYCLES

#include <QCoreApplication>
#include <QDateTime>

#include <csignal>
#include <cstdio>

#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "storage/DataModule.h"
#include "storage/HistoryRecorder.h"
#include "storage/InstallationPaths.h"
#include "storage/SettingsRecord.h"

using namespace qzm;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s HOME \"yyyy-MM-dd hh:mm\" CYCLES\n", argv[0]);
    return 2;
  }
  SharedState state;
  Clock clock;
  SilentScreen ui;
  clock.set(
      QDateTime::fromString(QString::fromLatin1(argv[2]), QStringLiteral("yyyy-MM-dd hh:mm")));
  const int cycles = QString::fromLatin1(argv[3]).toInt();
  TDM dm(state, ReadInstallation(QString::fromLocal8Bit(argv[1])), ui);
  HistoryRecorder recorder(state, clock, ui, dm);
  SettingsRecord settings(state, clock, ui, dm, recorder);
  if (!settings.LoadSettings()) return 3;
  state.DayChartFrom = 0;
  state.DayChartTo = 24;

  for (int cycle = 1; cycle <= cycles; ++cycle) {
    const QDateTime boundary = clock.now();
    // What the answers of a cycle leave behind (the response handler's accumulation).
    for (int i = 1; i <= state.MaxInverterNum; ++i) {
      InverterSlot& s = state.slot(i);
      s.PowerFive = 100.0 * i + cycle;
      s.KwhFive = 0.0083 * i + 0.0001 * cycle;
      s.KwhDay += s.KwhFive;
      state.PlantKwhDay += s.KwhFive;
      state.PlantKwhMonth += s.KwhFive;
      state.PlantKwhYear += s.KwhFive;
      state.PlantKwhAll += s.KwhFive;
      s.HistoryDue = s.TotalDue = true;
    }
    if (!recorder.SaveMStatus()) return 4;
    if (cycle == cycles) std::raise(SIGKILL);
    if (!recorder.SaveHistoryData(boundary) || !recorder.SaveTotalPower(boundary)) return 5;
    clock.advance(5 * 60 * 1000);
  }
  return 0;
}
