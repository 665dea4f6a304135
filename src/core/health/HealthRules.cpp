/*
 * Measures each inverter's energy against the median of its peers and turns the outcome into a
 * class with a reason. JudgeHealth first fills in the day figures and failed shares, then groups
 * the inverters, has JudgeDay set the judged flags and ratios per group and day, and runs Classify
 * last. Classify depends on that order, since it reads the peer count, shares, flags and ratios
 * the earlier steps left in the results. Results keep the input's inverter and day indexes, so one
 * pair of indexes addresses both sides.
 */
#include "HealthRules.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace qzm {

namespace {

// A day's failed share says something only over enough cycles: one failed read at dawn is
// not an intermittent inverter.
constexpr int kMinRowsForShare = 12;

// The median of `sorted` with one element equal to `self` left out (its peers' median).
double MedianWithout(const std::vector<double>& sorted, double self) {
  // Index k is where `self` first stands and at() steps over it, so no second list is built. For
  // 1, 4, 5, 6 and self 5, k is 2, the peers read 1, 4, 6 and the median is 4. Of several equal
  // values it doesn't matter which is skipped.
  const size_t n = sorted.size();
  if (n < 2) return 0;
  const size_t k =
      static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), self) - sorted.begin());
  const auto at = [&](size_t j) { return sorted[j < k ? j : j + 1]; };
  const size_t m = n - 1;
  return m % 2 == 1 ? at(m / 2) : (at(m / 2 - 1) + at(m / 2)) / 2.0;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const size_t mid = values.size() / 2;
  // Only the middle is needed, so the list is not fully sorted. Nothing before `mid` is larger
  // than the element there, hence the largest of the front part is the lower middle: 4, 1, 3, 2
  // gives 3 and 2, so 2.5.
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
  const double upper = values[mid];
  if (values.size() % 2 == 1) return upper;
  return (*std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid)) +
          upper) /
         2.0;
}

// Judges day `d` for the members of one peer group.
void JudgeDay(const HealthInput& input, const std::vector<size_t>& members, size_t d,
              const HealthSettings& settings, std::vector<InverterHealth>& out) {
  const auto dayOf = [&](size_t i) -> const InverterDay& { return input.inverters[i].days[d]; };
  std::array<bool, 24> judgedHour{};
  std::array<double, 24> hourMedian{};
  std::vector<double> values(members.size());
  // The hour medians include every member, so the whole group is judged on the same hours.
  for (size_t h = 0; h < 24; ++h) {
    for (size_t m = 0; m < members.size(); ++m) values[m] = dayOf(members[m]).hours[h].kwh;
    hourMedian[h] = Median(values);
  }
  const double best = *std::max_element(hourMedian.begin(), hourMedian.end());
  // With a share of 0.2 and a best hour of 0.5 kWh, an hour with a median of 0.15 counts and one
  // of 0.05 does not. When no hour has a positive median, none counts.
  for (size_t h = 0; h < 24; ++h)
    judgedHour[h] =
        best > 0 && hourMedian[h] > 0 && hourMedian[h] >= settings.judgedHourShare * best;

  for (size_t m = 0; m < members.size(); ++m) {
    double sum = 0;
    for (size_t h = 0; h < 24; ++h)
      if (judgedHour[h]) sum += dayOf(members[m]).hours[h].kwh;
    values[m] = sum;
  }
  // The sums are sorted in a copy because `values` must stay in member order for the loop below.
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const bool enoughPeers = static_cast<int>(members.size()) - 1 >= settings.minPeers;
  for (size_t m = 0; m < members.size(); ++m) {
    DayHealth& day = out[members[m]].days[d];
    // Leaving the inverter out keeps its own output from shifting its yardstick: sums 1, 4, 5, 6
    // give the first one peers of 5 and a ratio of 0.2.
    const double peers = MedianWithout(sorted, values[m]);
    day.judged = enoughPeers && peers >= settings.minDayKwh;
    day.ratio = day.judged ? values[m] / peers : 0;
  }
}

void Classify(InverterHealth& h, const HealthSettings& settings) {
  if (h.peerCount < settings.minPeers) {
    h.cls = HealthClass::Unknown;
    h.reason = HealthReason::FewPeers;
    return;
  }
  // Days run oldest first, so back() is the latest judged day.
  std::vector<const DayHealth*> judged;
  for (const DayHealth& d : h.days)
    if (d.judged) judged.push_back(&d);
  h.judgedDays = static_cast<int>(judged.size());
  if (!judged.empty()) {
    h.ratio = judged.back()->ratio;
    h.reasonDay = judged.back()->day;
  }
  // Tested before the failed reads: an inverter without energy on its latest judged day is Dead
  // even if its reads failed too.
  if (!judged.empty() && judged.back()->kwh <= 0) {
    h.cls = HealthClass::Dead;
    h.reason = HealthReason::NoEnergy;
    return;
  }
  // The newest day with enough cycles decides alone; an older day with more failures is not
  // consulted.
  for (auto d = h.days.rbegin(); d != h.days.rend(); ++d) {
    if (d->failedShare < 0) continue;  // too few cycles that day to say
    if (d->failedShare > settings.intermittentShare) {
      h.cls = HealthClass::Intermittent;
      h.reason = HealthReason::FailedReads;
      h.failedShare = d->failedShare;
      h.reasonDay = d->day;
      return;
    }
    break;
  }
  if (judged.empty()) {
    h.cls = HealthClass::Unknown;
    h.reason = HealthReason::NoJudgedDay;
    return;
  }
  // At least one day is required, because all_of over an empty range is true and would report Low.
  // Unjudged days are left out of the run rather than ending it.
  const size_t need = static_cast<size_t>(std::max(1, settings.lowDays));
  if (judged.size() >= need &&
      std::all_of(judged.end() - static_cast<std::ptrdiff_t>(need), judged.end(),
                  [&](const DayHealth* d) { return d->ratio < settings.lowRatio; })) {
    h.cls = HealthClass::Low;
    h.reason = HealthReason::BelowPeers;
    return;
  }
  h.cls = HealthClass::Ok;
  h.reason = HealthReason::AtPeers;
}

int Severity(HealthClass c) {
  switch (c) {
    case HealthClass::Dead:
      return 0;
    case HealthClass::Intermittent:
      return 1;
    case HealthClass::Low:
      return 2;
    case HealthClass::Unknown:
      return 3;
    case HealthClass::Ok:
      break;
  }
  return 4;
}

}  // namespace

QString HealthClassName(HealthClass c) {
  switch (c) {
    case HealthClass::Ok:
      return QStringLiteral("ok");
    case HealthClass::Low:
      return QStringLiteral("low");
    case HealthClass::Dead:
      return QStringLiteral("dead");
    case HealthClass::Intermittent:
      return QStringLiteral("intermittent");
    case HealthClass::Unknown:
      break;
  }
  return QStringLiteral("unknown");
}

std::vector<InverterHealth> JudgeHealth(const HealthInput& input, const HealthSettings& settings) {
  const size_t dayCount = input.days.size();
  // The hours of each day at which some inverter of the plant produced. A read that fails
  // while the whole plant sleeps (inverters switch off at night) says nothing of the inverter.
  std::vector<std::array<bool, 24>> daylight(dayCount, std::array<bool, 24>{});
  for (const HealthSubject& s : input.inverters)
    for (size_t d = 0; d < dayCount && d < s.days.size(); ++d)
      for (size_t hour = 0; hour < 24; ++hour)
        if (s.days[d].hours[hour].producing > 0) daylight[d][hour] = true;
  std::vector<InverterHealth> out(input.inverters.size());
  QHash<QString, std::vector<size_t>> groups;
  for (size_t i = 0; i < input.inverters.size(); ++i) {
    const HealthSubject& s = input.inverters[i];
    InverterHealth& h = out[i];
    h.id = s.id;
    h.peers = s.group;
    h.days.resize(dayCount);
    for (size_t d = 0; d < dayCount; ++d) {
      DayHealth& day = h.days[d];
      day.day = input.days[d];
      if (d >= s.days.size()) continue;
      const InverterDay& stats = s.days[d];
      day.kwh = stats.Kwh();
      day.peakW = stats.PeakW();
      day.peakAt = stats.PeakAt();
      day.productionHours = stats.ProductionHours();
      int rows = 0, failed = 0;
      for (size_t hour = 0; hour < 24; ++hour) {
        if (!daylight[d][hour]) continue;
        rows += stats.hours[hour].rows;
        failed += stats.hours[hour].failed;
      }
      // 6 failed of 24 daylight cycles give 0.25; -1 marks a day that Classify must pass over.
      day.failedShare = rows >= kMinRowsForShare ? static_cast<double>(failed) / rows : -1;
    }
    // The prefixes keep a group named "7" apart from model 7.
    const QString key =
        s.group.isEmpty() ? QStringLiteral("m%1").arg(s.model) : QStringLiteral("g") + s.group;
    groups[key].push_back(i);
  }
  // Days an inverter has no row of count as days without energy.
  HealthInput padded;
  // JudgeDay indexes days without a bounds check, so short lists are lengthened first. The input
  // is copied only when one is short.
  const HealthInput* source = &input;
  for (const HealthSubject& s : input.inverters)
    if (s.days.size() < dayCount) {
      padded = input;
      for (HealthSubject& p : padded.inverters) p.days.resize(dayCount);
      source = &padded;
      break;
    }
  // The hash's order is arbitrary but harmless, as each inverter belongs to exactly one group.
  for (const std::vector<size_t>& members : groups) {
    for (size_t i : members) out[i].peerCount = static_cast<int>(members.size()) - 1;
    for (size_t d = 0; d < dayCount; ++d) JudgeDay(*source, members, d, settings, out);
  }
  for (InverterHealth& h : out) Classify(h, settings);
  return out;
}

void SortWorstFirst(std::vector<InverterHealth>& list) {
  std::stable_sort(list.begin(), list.end(), [](const InverterHealth& a, const InverterHealth& b) {
    if (Severity(a.cls) != Severity(b.cls)) return Severity(a.cls) < Severity(b.cls);
    return a.ratio < b.ratio;
  });
}

}  // namespace qzm
