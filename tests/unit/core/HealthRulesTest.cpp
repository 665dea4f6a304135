/*
 * Checks how inverters are judged by comparing their daily energy with that of their peers. SunDay
 * makes one synthetic day and ClearPlant fills a plant with nearly equal inverters; a case then
 * spoils some days or settings before JudgeHealth runs. The tests compare the resulting classes,
 * the reason given for the first inverter, and the ratios and day figures. Ranking by severity and
 * the adding up of hourly figures are tested separately, on hand-made values.
 */
#include "core/health/HealthRules.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include <cmath>
#include <functional>
#include <map>

using namespace qzm;

namespace {

// A clear day of a 250 W panel, `scale` of it, with a share of failed reads and the hours
// [shadeFrom, shadeTo) at a fifth.
InverterDay SunDay(double scale, double failedShare = 0, int shadeFrom = -1, int shadeTo = -1) {
  InverterDay day;
  const double pi = std::acos(-1.0);
  for (int h = 5; h < 20; ++h) {
    // Half a sine wave over the 15 hours from 5 to 19, taken at the middle of the hour. At h = 12
    // the angle is 7.5 / 15 of pi, so the sine is 1 and the power reaches 250 W.
    double w = 250 * std::max(0.0, std::sin(pi * (h - 5 + 0.5) / 15)) * scale;
    if (h >= shadeFrom && h < shadeTo) w *= 0.2;
    HourStats s;
    s.rows = 12;
    // Rounded to whole reads out of 12: a share of 0.34 gives 4 failed reads, 0.09 gives 1.
    s.failed = static_cast<int>(std::lround(12 * failedShare));
    // Failed reads take their share of the energy with them: with 4 of 12 failed, two thirds of
    // the hour's energy remain.
    s.kwh = w / 1000 * (12 - s.failed) / 12;
    s.producing = w > 0 ? 12 - s.failed : 0;
    s.peakW = w;
    s.peakAt = QTime(h, 30);
    day.Add(h, s);
  }
  return day;
}

// The reference from at() points into the inverters vector, so it must not be kept while inverters
// are being added.
struct Plant {
  HealthInput input;
  HealthSubject& at(int n) { return input.inverters[static_cast<size_t>(n)]; }
};

// `count` inverters of one model over `days` clear days, each a little apart from the next.
Plant ClearPlant(int count, int days) {
  Plant p;
  // Each inverter gets one entry per date, in the same order, so index d means the same day in
  // both lists.
  for (int d = 0; d < days; ++d) p.input.days.push_back(QDate(2026, 6, 1).addDays(d));
  for (int n = 0; n < count; ++n) {
    HealthSubject s;
    s.id = QStringLiteral("2%1").arg(n, 3, 10, QLatin1Char('0'));
    s.model = 1;
    // Spreads the scale evenly from 0.97 for the first inverter to 1.03 for the last. The max
    // keeps a plant of one from dividing by zero.
    const double spread = 0.97 + 0.06 * n / std::max(1, count - 1);
    for (int d = 0; d < days; ++d) s.days.push_back(SunDay(spread));
    p.input.inverters.push_back(s);
  }
  return p;
}

}  // namespace

TEST(HealthRules, ClassesAgainstPeers) {
  // In want, only inverters that differ from others are listed; firstReason belongs to inverter 0
  // alone. Setup receives the plant and the settings, so a case can change either.
  const struct {
    const char* name;
    int count, days;
    std::function<void(Plant&, HealthSettings&)> setup;
    std::map<int, HealthClass> want;
    HealthReason firstReason;
    HealthClass others = HealthClass::Ok;
  } cases[] = {
      {"a spread of a few percent is ok",
       8,
       3,
       [](Plant&, HealthSettings&) {},
       {},
       HealthReason::AtPeers},
      {"70 % on three judged days is low",
       8,
       3,
       [](Plant& p, HealthSettings&) {
         for (auto& d : p.at(0).days) d = SunDay(0.7);
       },
       {{0, HealthClass::Low}},
       HealthReason::BelowPeers},
      {"70 % on two of three days is not yet low",
       8,
       3,
       [](Plant& p, HealthSettings&) {
         // These are the two latest days. The first stays at 0.97, so the run of low days is one
         // short.
         p.at(0).days[2] = SunDay(0.7);
         p.at(0).days[1] = SunDay(0.7);
       },
       {},
       HealthReason::AtPeers},
      {"low days must be in a row",
       8,
       4,
       [](Plant& p, HealthSettings&) {
         // Three low days out of four, but the good day at index 2 splits them into runs of two
         // and one.
         for (int d : {0, 1, 3}) p.at(0).days[static_cast<size_t>(d)] = SunDay(0.7);
       },
       {},
       HealthReason::AtPeers},
      {"the installer's threshold",
       8,
       3,
       [](Plant& p, HealthSettings& s) {
         for (auto& d : p.at(0).days) d = SunDay(0.7);
         // With the limit lowered to 0.6, the same 70 % that counts as low by default passes.
         s.lowRatio = 0.6;
       },
       {},
       HealthReason::AtPeers},
      {"a dark day is not judged",
       8,
       3,
       [](Plant& p, HealthSettings&) {
         for (auto& d : p.at(0).days) d = SunDay(0.7);
         // Overwrites the last day of every inverter, the weak one included. At 2 % of a clear day
         // it is not judged, which leaves two low days, too few for the class.
         for (auto& s : p.input.inverters) s.days[2] = SunDay(0.02);
       },
       {},
       HealthReason::AtPeers},
      {"no energy while the peers produced is dead at once",
       8,
       3,
       [](Plant& p, HealthSettings&) { p.at(0).days[2] = InverterDay{}; },
       {{0, HealthClass::Dead}},
       HealthReason::NoEnergy},
      {"no energy on a dark day is not dead",
       8,
       1,
       [](Plant& p, HealthSettings&) {
         for (auto& s : p.input.inverters) s.days[0] = SunDay(0.02);
         // Must follow the loop, which would otherwise replace the empty day with a dark one.
         p.at(0).days[0] = InverterDay{};
       },
       {},
       HealthReason::NoJudgedDay,
       HealthClass::Unknown},
      {"dead yesterday, producing today",
       8,
       3,
       [](Plant& p, HealthSettings&) { p.at(0).days[1] = InverterDay{}; },
       {},
       HealthReason::AtPeers},
      {"a third of the reads failed",
       8,
       3,
       [](Plant& p, HealthSettings&) { p.at(0).days[2] = SunDay(1, 0.34); },
       {{0, HealthClass::Intermittent}},
       HealthReason::FailedReads},
      {"every read failed while the whole plant slept",
       8,
       3,
       [](Plant& p, HealthSettings&) {
         // Adds 7 * 12 = 84 failed reads to the 180 good ones of the daylight hours, about 32 % of
         // the day. That would be close to the share that makes an inverter intermittent, but no
         // inverter produced in those hours, so they do not count.
         for (int n = 0; n < 8; ++n)
           for (int hour : {0, 1, 2, 3, 21, 22, 23})
             p.at(n).days[2].Add(hour, {0, 0, {}, 12, 0, 12});
       },
       {},
       HealthReason::AtPeers},
      {"a tenth of the reads failed",
       8,
       3,
       [](Plant& p, HealthSettings&) { p.at(0).days[2] = SunDay(1, 0.09); },
       {},
       HealthReason::AtPeers},
      {"dawn and dusk hours are not judged",
       8,
       3,
       [](Plant& p, HealthSettings&) {
         // Only hour 5 is shaded. It peaks at about 26 W, so the loss is under one percent of the
         // day's energy.
         for (auto& d : p.at(0).days) d = SunDay(1, 0, 5, 6);
       },
       {},
       HealthReason::AtPeers},
      {"two hours of shade at noon stay above the threshold",
       8,
       3,
       [](Plant& p, HealthSettings&) {
         // Hours 11 and 12 at a fifth cost about 17 % of the day, leaving roughly 0.83. Together
         // with the next case this brackets the default threshold.
         for (auto& d : p.at(0).days) d = SunDay(1, 0, 11, 13);
       },
       {},
       HealthReason::AtPeers},
      {"three hours of shade at noon fall under it",
       8,
       3,
       [](Plant& p, HealthSettings&) {
         // Hour 10 as well raises the loss to about 24 %, leaving roughly 0.76, which is low.
         for (auto& d : p.at(0).days) d = SunDay(1, 0, 10, 13);
       },
       {{0, HealthClass::Low}},
       HealthReason::BelowPeers},
      {"too few peers",
       3,
       3,
       [](Plant&, HealthSettings&) {},
       {{0, HealthClass::Unknown}, {1, HealthClass::Unknown}, {2, HealthClass::Unknown}},
       HealthReason::FewPeers},
      {"a group is compared within itself",
       8,
       3,
       [](Plant& p, HealthSettings&) {
         // Four weak inverters form one group and the four normal ones the other. Each has three
         // peers of its own kind, which is enough for a judgement, whereas the two peers in the
         // case of three inverters are not.
         for (int n = 0; n < 4; ++n) {
           p.at(n).group = QStringLiteral("east");
           for (auto& d : p.at(n).days) d = SunDay(0.6 + 0.01 * n);
         }
         for (int n = 4; n < 8; ++n) p.at(n).group = QStringLiteral("west");
       },
       {},
       HealthReason::AtPeers},
      {"without groups the same plant is low",
       8,
       3,
       [](Plant& p, HealthSettings&) {
         // Only three are weakened, so each of them still has five normal inverters among its
         // seven peers.
         for (int n = 0; n < 3; ++n)
           for (auto& d : p.at(n).days) d = SunDay(0.6 + 0.01 * n);
       },
       {{0, HealthClass::Low}, {1, HealthClass::Low}, {2, HealthClass::Low}},
       HealthReason::BelowPeers},
  };
  for (const auto& c : cases) {
    // Plant and settings are built anew for each case because setup changes them in place.
    Plant p = ClearPlant(c.count, c.days);
    HealthSettings settings;
    c.setup(p, settings);
    const std::vector<InverterHealth> health = JudgeHealth(p.input, settings);
    // Guards the indexing below, including health[0] after the loop.
    ASSERT_EQ(health.size(), static_cast<size_t>(c.count)) << c.name;
    for (int n = 0; n < c.count; ++n) {
      const auto want = c.want.count(n) ? c.want.at(n) : c.others;
      EXPECT_EQ(HealthClassName(health[static_cast<size_t>(n)].cls).toStdString(),
                HealthClassName(want).toStdString())
          << c.name << ", inverter " << n;
    }
    EXPECT_EQ(static_cast<int>(health[0].reason), static_cast<int>(c.firstReason)) << c.name;
  }
}

TEST(HealthRules, DaysAndRatios) {
  Plant p = ClearPlant(5, 2);
  p.at(0).days[1] = SunDay(0.5);
  const std::vector<InverterHealth> health = JudgeHealth(p.input, {});
  const InverterHealth& h = health[0];
  ASSERT_EQ(h.days.size(), 2u);
  EXPECT_EQ(h.days[1].day, QDate(2026, 6, 2));
  // The peers run from 0.985 to 1.03, so the ratio is near 0.5 but not exact, hence the wide
  // tolerance.
  EXPECT_NEAR(h.days[1].ratio, 0.5 / 1.0, 0.03);
  // The overall ratio is that of the latest day, not a mean, which would be near 0.73 here.
  EXPECT_NEAR(h.ratio, h.days[1].ratio, 1e-12);
  EXPECT_EQ(h.judgedDays, 2);
  // An inverter is not its own peer: five in the plant leave four.
  EXPECT_EQ(h.peerCount, 4);
  EXPECT_EQ(h.days[1].peakAt, QTime(12, 30));
  // 15 hours of 12 producing reads, each standing for five minutes.
  EXPECT_DOUBLE_EQ(h.days[1].productionHours, 15.0);
  EXPECT_NEAR(h.days[0].kwh, SunDay(0.97).Kwh(), 1e-12);
}

TEST(HealthRules, WorstFirst) {
  std::vector<InverterHealth> list(5);
  // The class decides first: dead, low, unknown, ok. The ratio only orders inverters of the same
  // class, so the low one at 0.5 comes before the one at 0.7, while the 0 of the unknown one does
  // not move it up.
  const HealthClass classes[] = {HealthClass::Ok, HealthClass::Low, HealthClass::Unknown,
                                 HealthClass::Dead, HealthClass::Low};
  const double ratios[] = {1.0, 0.7, 0, 0, 0.5};
  for (size_t i = 0; i < list.size(); ++i) {
    list[i].id = QString::number(i);
    list[i].cls = classes[i];
    list[i].ratio = ratios[i];
  }
  SortWorstFirst(list);
  QStringList order;
  for (const auto& h : list) order << h.id;
  EXPECT_EQ(order.join(QLatin1Char(',')), QStringLiteral("3,4,1,2,0"));
}

TEST(InverterDay, PartsAddUpWithTheirFirstPeak) {
  InverterDay day;
  // Two parts of the same hour are summed, not replaced. Their peaks are equal, and the earlier
  // time wins although it is added second.
  day.Add(10, {0.1, 200, QTime(10, 20), 2, 2, 0});
  day.Add(10, {0.1, 200, QTime(10, 5), 1, 1, 1});
  day.Add(11, {0.2, 150, QTime(11, 0), 1, 1, 0});
  day.Add(24, {9, 999, QTime(0, 0), 9, 9, 9});  // no such hour
  EXPECT_DOUBLE_EQ(day.Kwh(), 0.4);
  EXPECT_DOUBLE_EQ(day.PeakW(), 200);
  EXPECT_EQ(day.PeakAt(), QTime(10, 5));
  EXPECT_EQ(day.Rows(), 4);
  EXPECT_EQ(day.Failed(), 1);
  // Four producing reads of five minutes each make 20 minutes. The failed read does not count.
  EXPECT_DOUBLE_EQ(day.ProductionHours(), 4 * 5 / 60.0);
}
