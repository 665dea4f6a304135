// Records poll cycles of a plant of N inverters through the real recorder and its writer, for
// the tests that kill a recording station (SIGKILL from the test) at chosen moments.
//
//   record_cycles HOME "yyyy-MM-dd hh:mm" CYCLES INVERTERS MODE
//
// MODE journal: the cycles only go into the journal (a database away the whole time), then
//               the process ends; the next start has them all to write (0 cycles: only
//               the plant's list is stored).
//      record:  the cycles go to the writer one by one; "journaled <stamp>" is printed once
//               each is safe in the journal, and the process waits for the history at the end.
//      replay:  a start that writes what the journal holds, then ends.

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cstdio>

#include "core/Clock.h"
#include "core/InverterList.h"
#include "core/RollOver.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "storage/DataModule.h"
#include "storage/HistoryRecorder.h"
#include "storage/InstallationPaths.h"
#include "storage/RecordJournal.h"
#include "storage/SettingsRecord.h"
#include "support/PlantCycles.h"

using namespace qzm;
using qzm::test::AnswerCycle;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s HOME \"yyyy-MM-dd hh:mm\" CYCLES INVERTERS MODE\n", argv[0]);
    return 2;
  }
  const QString home = QString::fromLocal8Bit(argv[1]);
  const QDateTime start =
      QDateTime::fromString(QString::fromLatin1(argv[2]), QStringLiteral("yyyy-MM-dd hh:mm"));
  const int cycles = QString::fromLatin1(argv[3]).toInt();
  const int inverters = QString::fromLatin1(argv[4]).toInt();
  const QString mode = QString::fromLatin1(argv[5]);

  SharedState state;
  Clock clock;
  SilentScreen ui;
  clock.set(start);
  const Installation install = ReadInstallation(home);
  TDM dm(state, install, ui);
  HistoryRecorder recorder(state, clock, ui, dm, WriterPauses{100, 1000});
  SettingsRecord settings(state, clock, ui, dm, recorder);

  if (!settings.LoadSettings()) return 3;
  if (mode == QLatin1String("journal")) {
    // The plant is set up, then every cycle goes into the journal alone.
    test::SetUpPlant(state, inverters);
    if (!settings.SaveInverterList()) return 3;
    RecordJournal journal(install.JournalFileName);
    for (int cycle = 1; cycle <= cycles; ++cycle) {
      AnswerCycle(state, cycle);
      const std::optional<CycleRecord> record = TakeCycleRecord(state, clock.now());
      QString error;
      if (!record || !journal.Append(static_cast<quint64>(cycle), *record, &error)) return 4;
      clock.advance(5 * 60 * 1000);
    }
    return 0;
  }

  if (mode == QLatin1String("replay")) {
    // The list is known now: the start's totals count what the journal holds.
    return recorder.Flush(600000) ? 0 : 5;
  }

  state.DayChartFrom = 0;
  state.DayChartTo = 24;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    RollOverTotals(state, clock.today());
    const QDateTime boundary = clock.now();
    AnswerCycle(state, cycle);
    recorder.SaveCycle(boundary);
    recorder.SaveMStatus();
    while (recorder.State().inMemory > 0) QThread::msleep(1);
    std::printf("journaled %s\n", qPrintable(boundary.toString(Qt::ISODate)));
    std::fflush(stdout);
    clock.advance(5 * 60 * 1000);
  }
  return recorder.Flush(600000) ? 0 : 5;
}
