/*
 * Keeps a seven-day grid of hourly figures per inverter and has it judged again as rows come in.
 * Reload empties the grid and asks for the whole week and two ageing periods, CycleSaved asks for
 * the rows of one cycle, and both answers arrive in Arrived, which adds them and calls Judge to
 * rebuild the snapshot. Rising tags tie answers to requests: one below the last week's tag is
 * dropped, so the grid takes no rows asked for an earlier list or day.
 */
#include "PlantHealth.h"

#include "core/Clock.h"

#include <algorithm>

#include "core/health/HealthWords.h"
#include "storage/DataModule.h"

namespace qzm {

PlantHealth::PlantHealth(SharedState& state, Clock& clock, TDM& dm, HealthSettings settings)
    : state_(state),
      clock_(clock),
      dm_(dm),
      settings_(settings),
      reader_(std::make_unique<InverterHourReader>(
          [this](const InverterHourResult& r) { Arrived(r); })) {}

PlantHealth::~PlantHealth() = default;

void PlantHealth::Reload() {
  wholeTag_ = ++lastTag_;
  loaded_ = false;
  wholePending_ = true;
  // The stamps go with the grid: one left here would make CycleSaved skip a cycle whose rows the
  // new grid may lack.
  stamps_.clear();
  const QDate today = clock_.today();
  input_ = {};
  index_.clear();
  // Oldest first, so today is the last entry and Arrived can use the days since the first as an
  // index: on 10 May the list runs from 4 May to 10 May.
  for (int d = kDays - 1; d >= 0; --d) input_.days.push_back(today.addDays(-d));
  for (int n = 1; n <= state_.MaxInverterNum; ++n) {
    const InverterSlot& s = state_.slot(n);
    if (s.InverterID.isEmpty()) continue;
    index_.insert(s.InverterID, input_.inverters.size());
    input_.inverters.push_back(
        {s.InverterID, s.InverterModel, s.Group, std::vector<InverterDay>(input_.days.size())});
  }
  InverterHourRequest request;
  request.tag = wholeTag_;
  request.from = QDateTime(input_.days.front(), QTime(0, 0));
  request.to = QDateTime(today.addDays(1), QTime(0, 0));
  const ConnectionSettings base = ConnectionSettings::Of(dm_.DetailCon);
  const auto fileOf = [&](int year) {
    ConnectionSettings settings = base;
    settings.file = dm_.ExistingYearFile(year);
    return settings;
  };
  // The week can straddle New Year: on 3 January it begins on 28 December, and both years' files
  // are read where they exist.
  for (int year = input_.days.front().year(); year <= today.year(); ++year)
    if (ConnectionSettings file = fileOf(year); !file.file.isEmpty()) request.files.push_back(file);
  // Ageing: this month's days before today, and the same days a year before.
  const QDate monthStart(today.year(), today.month(), 1);
  monthPast_.clear();
  lastYear_.clear();
  lastYearRead_ = false;
  if (ConnectionSettings file = fileOf(today.year()); !file.file.isEmpty())
    request.periods.push_back(
        {file, QDateTime(monthStart, QTime(0, 0)), QDateTime(today, QTime(0, 0))});
  else
    request.periods.emplace_back();  // keeps the places: nothing is read for it
  // This span takes in today's date a year ago, because this year's side gets today from the grid:
  // on 10 May it ends at 11 May 0:00, while the period above stops at 10 May 0:00.
  if (ConnectionSettings file = fileOf(today.year() - 1); !file.file.isEmpty())
    request.periods.push_back({file, QDateTime(monthStart.addYears(-1), QTime(0, 0)),
                               QDateTime(today.addYears(-1).addDays(1), QTime(0, 0))});
  reader_->Read(std::move(request));
}

void PlantHealth::CycleSaved(const QDateTime& stamp) {
  // A new day, or a week's read that failed: the week is read again, this cycle with it.
  if (input_.days.empty() || clock_.today() != input_.days.back() || (!loaded_ && !wholePending_)) {
    Reload();
    return;
  }
  if (stamps_.count(stamp)) return;
  InverterHourRequest request;
  // A tag above the week's passes the age test in Arrived and still marks the answer as a single
  // cycle.
  request.tag = ++lastTag_;
  request.from = stamp;
  request.to = stamp.addSecs(1);
  ConnectionSettings settings = ConnectionSettings::Of(dm_.DetailCon);
  settings.file = dm_.YearFilePath(stamp.date().year());
  request.files.push_back(settings);
  reader_->Read(std::move(request));
}

void PlantHealth::Arrived(const InverterHourResult& r) {
  // Reads asked for before the last week's read belong to another list or day.
  if (r.tag < wholeTag_) return;
  const bool whole = r.tag == wholeTag_;
  // Cleared before the error test: a failed week then leaves both wholePending_ and loaded_ false,
  // which is what makes the next CycleSaved read it again.
  if (whole) wholePending_ = false;
  snapshot_.error = r.error;
  if (!r.error.isEmpty()) {
    if (onChanged) onChanged();
    return;
  }
  // A cycle's rows count only on top of the week's: without it they wait for the next read.
  if (!whole && !loaded_) return;
  // A cycle the week's read or an earlier cycle's read already had counts once.
  std::set<QDateTime> fresh;
  for (const QDateTime& stamp : r.stamps)
    if (stamps_.insert(stamp).second) fresh.insert(stamp);
  loaded_ = true;
  // The places are those in which Reload pushed the periods: this month first, the year before
  // second.
  if (whole && r.periods.size() >= 1) monthPast_ = r.periods[0];
  if (whole && r.periods.size() >= 2) {
    lastYear_ = r.periods[1];
    lastYearRead_ = !lastYear_.isEmpty();
  }
  // A week's read goes on even without stamps, so a plant with no history is judged too.
  if (!whole && fresh.empty()) return;
  const QDate first = input_.days.front();
  for (const InverterHourRow& row : r.rows) {
    const auto at = index_.constFind(row.id);
    const qint64 d = first.daysTo(row.day);
    if (at == index_.constEnd() || d < 0 || d >= static_cast<qint64>(input_.days.size())) continue;
    input_.inverters[*at].days[static_cast<size_t>(d)].Add(row.hour, row.stats);
  }
  Judge();
}

void PlantHealth::Judge() {
  snapshot_.inverters = JudgeHealth(input_, settings_);
  snapshot_.judged = true;
  snapshot_.rules = settings_;
  snapshot_.at = clock_.now();
  snapshot_.byClass = {};
  for (const InverterHealth& h : snapshot_.inverters)
    ++snapshot_.byClass[static_cast<size_t>(h.cls)];
  snapshot_.low = snapshot_.count(HealthClass::Low) + snapshot_.count(HealthClass::Dead);
  snapshot_.ageing.assign(input_.inverters.size(), {});
  for (size_t i = 0; i < input_.inverters.size(); ++i) {
    const HealthSubject& s = input_.inverters[i];
    InverterAgeing& a = snapshot_.ageing[i];
    const InverterDay& today = s.days.back();
    // An inverter without rows this month gets an empty period, and today's part is added to it:
    // 120 kWh before today and 8 kWh today give 128, while the peak is the higher of the two.
    const InverterPeriod past = monthPast_.value(s.id);
    a.kwh = past.kwh + today.Kwh();
    a.peakW = std::max(past.peakW, today.PeakW());
    if (const auto last = lastYear_.constFind(s.id);
        lastYearRead_ && last != lastYear_.constEnd()) {
      a.kwhLastYear = last->kwh;
      a.peakWLastYear = last->peakW;
    }
  }
  snapshot_.online = InvertersOnline(state_);
  if (onChanged) onChanged();
}

QString PlantHealth::ReasonText(const InverterHealth& health) const {
  return HealthReasonText(state_, health, settings_);
}

bool PlantHealth::Flush(int timeoutMs) {
  return reader_->Flush(timeoutMs);
}

}  // namespace qzm
