#include "DemoHistory.h"

#include "core/Clock.h"
#include "core/CycleRecord.h"
#include "core/SharedState.h"
#include "core/SunCurve.h"
#include "core/ui/SilentScreen.h"
#include "storage/CycleWrite.h"
#include "storage/DataModule.h"
#include "storage/HistoryRecorder.h"
#include "storage/InstallationPaths.h"
#include "storage/SettingsRecord.h"

#include <QSqlError>

#include <cmath>
#include <optional>

namespace qzm {

namespace {

// Only failures are worth a line: a seed makes thousands of recordings.
class QuietUi : public SilentScreen {
 public:
  QString failure;
  void AddStatusLog(const QString& line, LogColour colour) override {
    if (colour == LogColour::Red) failure = line;
  }
};

// A sky per day: most days clear, some hazy, now and then overcast.
double SkyOf(const QDate& day) {
  const unsigned h = static_cast<unsigned>(day.toJulianDay()) * 2654435761u >> 20;
  return 0.45 + (h % 56) / 100.0;
}

// A little passing cloud within the day, the same for the whole plant.
double CloudOf(const QDateTime& t) {
  const double x = static_cast<double>(t.time().msecsSinceStartOfDay()) / 3.6e6;
  return 0.9 + 0.1 * std::sin(x * 2.3 + t.date().day());
}

Fixed4 Fixed(double v) {
  return std::llround(v * 10000.0);
}

}  // namespace

bool SeedHistory(const QString& homeDir, int days, const QDateTime& now, QString* error) {
  SharedState state;
  Clock clock;
  QuietUi ui;
  TDM dm(state, ReadInstallation(homeDir), ui);
  HistoryRecorder recorder(state, clock, ui, dm);
  SettingsRecord settings(state, clock, ui, dm, recorder);
  clock.set(now.addDays(-days));
  settings.LoadSettings();
  const zelsim::SunCurve sun;

  for (QDate day = now.date().addDays(-days); day <= now.date(); day = day.addDays(1)) {
    for (int i = 1; i <= state.MaxInverterNum; ++i) state.slot(i).KwhDay = 0;
    const double sky = SkyOf(day);
    // A day's intervals are committed together: a commit each would wait for the disk.
    const QString yearFile = dm.OpenYearFile(day.year());
    if (yearFile.isEmpty()) {
      if (error) *error = dm.LastError;
      return false;
    }
    dm.SetupDetailCon(yearFile);
    if (!dm.ConnectDetail(true) || !dm.DetailCon.transaction()) {
      if (error) *error = dm.LastError + dm.DetailCon.lastError().text();
      return false;
    }
    for (int minute = state.DayChartFrom * 60; minute < state.DayChartTo * 60; minute += 5) {
      const QDateTime t(day, QTime(minute / 60, minute % 60));
      if (t > now) break;
      clock.set(t);
      state.LastSaveDate = day;
      state.LastSaveHour = minute / 60;
      state.LastSaveMinute = minute % 60;
      for (int i = 1; i <= state.MaxInverterNum; ++i) {
        InverterSlot& s = state.slot(i);
        const auto id = static_cast<std::uint16_t>(s.InverterID.toUInt(nullptr, 16));
        zelsim::Reading r = sun.At(id, true, 100, minute);
        const double k = sky * CloudOf(t);
        s.InverterStatus = r.power > 0 ? StatusOn : StatusOff;
        s.DcCurrent = Fixed(r.dcCurrent * k);
        s.DcVoltage = Fixed(r.dcVoltage);
        s.AcCurrent = Fixed(r.acCurrent * k);
        s.AcVoltage = Fixed(r.acVoltage);
        s.Temperature = r.temperature;
        s.PowerFive = std::round(r.power * k * 10) / 10;
        s.KwhFive = std::round(s.PowerFive / 12000.0 * 10000.0) / 10000.0;  // five minutes, kWh
        s.KwhDay += s.KwhFive;
        state.PlantKwhAll += s.KwhFive;
        s.RecordDue = true;  // a reading taken this cycle, not yet recorded
      }
      const std::optional<CycleRecord> record = TakeCycleRecord(state, t);
      int written = 0;
      if (record && !WriteCycleRows(dm.DetailCon, *record, &written, error)) {
        dm.DetailCon.rollback();
        return false;
      }
    }
    if (!dm.DetailCon.commit()) {
      if (error) *error = dm.DetailCon.lastError().text();
      dm.DetailCon.rollback();
      return false;
    }
  }
  // Today's energies go into the status list, as the station leaves it after a cycle.
  clock.set(now);
  if (!recorder.SaveMStatus() || !recorder.Flush()) {
    if (error) *error = ui.failure + QStringLiteral(" ") + recorder.LastError;
    return false;
  }
  dm.CloseDatabases();
  return true;
}

}  // namespace qzm
