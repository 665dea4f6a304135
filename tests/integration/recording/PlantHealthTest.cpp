// A plant with faulty panels played through the station's recording path: the simulator's sun
// and panel faults give each inverter's five-minute reading, the plant model records each cycle
// into a real year file, and the health is judged from what the history then holds.

#include "StorageFixture.h"
#include "core/Device.h"
#include "core/InverterList.h"
#include "link/FrameCodec.h"
#include "station/PlantHealth.h"
#include "station/PlantModel.h"

#include <QCoreApplication>

#include <cmath>
#include <map>

namespace qzm::test {
namespace {

constexpr int kInverters = 24;
constexpr int kDays = 5;
const QDate kFirstDay(2026, 6, 10);

QString IdOf(int n) {
  return QStringLiteral("2%1").arg(n, 3, 16, QLatin1Char('0')).toUpper();
}

class PlantHealthTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    ASSERT_TRUE(settings->LoadSettings());
    std::vector<InverterListEntry> list;
    for (int n = 1; n <= kInverters; ++n) list.push_back({IdOf(n), true, {}});
    ApplyInverterList(state, QStringLiteral("12345678"), list);
    state.DayChartFrom = 5;
    state.DayChartTo = 21;
    plant = std::make_unique<PlantModel>(state, clock, ui.Ui(), *recorder);
    health = std::make_unique<PlantHealth>(state, clock, *dm);
    recorder->onCycleSaved = [this](const QDateTime& stamp) { health->CycleSaved(stamp); };
  }
  void TearDown() override {
    health.reset();
    plant.reset();
    StorageTest::TearDown();
  }

  // One cycle at `at`: every inverter read as the simulator's device would answer it.
  void Cycle(const QDateTime& at) {
    clock.set(at);
    plant->CheckDate();
    const double minute = at.time().msecsSinceStartOfDay() / 60000.0;
    answered = 0;
    for (int n = 1; n <= kInverters; ++n) {
      const std::uint16_t id = IdOf(n).toUShort(nullptr, 16);
      const Command command = ChartDataRequest(QStringLiteral("12345678"), IdOf(n));
      if (faults.Misses(id, random)) {
        plant->Failed(n, command, true);
        continue;
      }
      ++answered;
      FiveMinuteReading r;
      r.digits = QString(40, QLatin1Char('0'));
      r.samples = 5;
      double energy = 0;
      for (int s = 4; s >= 0; --s) {
        const double w = zelsim::PanelReading(sun, faults, id, true, 100, minute - s).power;
        r.powerSum += static_cast<Fixed4>(std::llround(w * 10000));
        energy += w / 60000.0;
      }
      r.energy = static_cast<Fixed4>(std::llround(energy * 10000));
      plant->FiveMinuteRead(n, command, r, true);
    }
    plant->CycleEnded(at, answered);
  }

  // A day of cycles from 06:00 to 20:00, judged once the history has them all.
  void Day(const QDate& day) {
    for (QDateTime at(day, QTime(6, 0)); at.time() <= QTime(20, 0); at = at.addSecs(300)) {
      Cycle(at);
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(recorder->Flush());
    QCoreApplication::processEvents();
    ASSERT_TRUE(health->Flush());
    ASSERT_TRUE(health->snapshot().error.isEmpty()) << health->snapshot().error.toStdString();
  }

  // The classes other than ok, by inverter.
  std::map<int, HealthClass> Flagged() const {
    std::map<int, HealthClass> out;
    const auto& list = health->snapshot().inverters;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].cls != HealthClass::Ok) out[static_cast<int>(i) + 1] = list[i].cls;
    return out;
  }

  zelsim::SunCurve sun{230};
  zelsim::PanelFaults faults;
  QRandomGenerator random{20260610};
  std::unique_ptr<PlantModel> plant;
  std::unique_ptr<PlantHealth> health;
  int answered = 0;  // in the last cycle
};

TEST_F(PlantHealthTest, FindsTheDeratedAndTheDeadPanelAndNoOther) {
  QString error;
  ASSERT_TRUE(faults.AddDerate(IdOf(5) + QStringLiteral(":70"), &error));
  ASSERT_TRUE(faults.AddShade(IdOf(9) + QStringLiteral(":07:00-09:00"), &error));
  ASSERT_TRUE(faults.AddIntermittent(IdOf(13) + QStringLiteral(":30"), &error));
  health->Reload();
  const std::map<int, HealthClass> third = {
      {5, HealthClass::Low}, {7, HealthClass::Dead}, {13, HealthClass::Intermittent}};
  for (int d = 0; d < kDays; ++d) {
    SCOPED_TRACE(d + 1);
    if (d == 2) {
      ASSERT_TRUE(faults.AddDerate(IdOf(7) + QStringLiteral(":0"), &error));
    }
    Day(kFirstDay.addDays(d));
    const PlantHealthSnapshot& s = health->snapshot();
    ASSERT_EQ(s.inverters.size(), static_cast<size_t>(kInverters));
    std::map<int, HealthClass> want = {{13, HealthClass::Intermittent}};
    if (d >= 2) want = third;
    EXPECT_EQ(Flagged(), want);
    EXPECT_EQ(s.low, d >= 2 ? 2 : 0);
    EXPECT_EQ(s.online, answered);

    // The shaded panel is low only when its energy falls under the threshold.
    const InverterHealth& shaded = s.inverters[8];
    EXPECT_GE(shaded.ratio, s.rules.lowRatio);
    EXPECT_LT(shaded.ratio, 0.97);

    const InverterHealth& derated = s.inverters[4];
    EXPECT_NEAR(derated.ratio, 0.7 / 1.0, 0.1);
    EXPECT_EQ(derated.days.back().day, kFirstDay.addDays(d));
    EXPECT_NEAR(
        derated.days.back().peakW,
        zelsim::PanelReading(sun, faults, IdOf(5).toUShort(nullptr, 16), true, 100, 13 * 60).power,
        5);
    EXPECT_EQ(derated.days.back().peakAt.hour(), 13);
    EXPECT_NEAR(derated.days.back().productionHours, 14, 0.2);
  }
}

// How the panels age: this month so far against the same days a year before, read from last
// year's file. One inverter has lost a fifth of its power since.
TEST_F(PlantHealthTest, ThisMonthIsSetAgainstTheSameDaysAYearBefore) {
  const QDate lastYear(2025, 6, 12), thisYear(2026, 6, 12);
  health->Reload();
  Day(lastYear);
  EXPECT_TRUE(health->snapshot().ageing.at(0).kwh > 0);
  EXPECT_FALSE(health->snapshot().ageing.at(0).kwhLastYear) << "no file of 2024";
  const std::vector<InverterHealth> before = health->snapshot().inverters;
  std::vector<double> kwhBefore;
  for (const DayHealth& d : {before[0].days.back(), before[1].days.back()})
    kwhBefore.push_back(d.kwh);

  QString error;
  ASSERT_TRUE(faults.AddDerate(IdOf(2) + QStringLiteral(":80"), &error));
  Day(thisYear);
  const PlantHealthSnapshot& s = health->snapshot();
  ASSERT_EQ(s.ageing.size(), static_cast<size_t>(kInverters));
  for (int n : {0, 1}) {
    SCOPED_TRACE(n);
    const InverterAgeing& a = s.ageing[static_cast<size_t>(n)];
    ASSERT_TRUE(a.kwhLastYear && a.peakWLastYear);
    EXPECT_NEAR(*a.kwhLastYear, kwhBefore[static_cast<size_t>(n)], 1e-3);
    EXPECT_NEAR(a.kwh, s.inverters[static_cast<size_t>(n)].days.back().kwh, 1e-3);
    EXPECT_NEAR(a.peakW, s.inverters[static_cast<size_t>(n)].days.back().peakW, 1e-6);
    EXPECT_NEAR(a.peakW / *a.peakWLastYear, n == 1 ? 0.8 : 1.0, 0.01);
    EXPECT_NEAR(a.kwh / *a.kwhLastYear, n == 1 ? 0.8 : 1.0, 0.01);
  }
}

}  // namespace
}  // namespace qzm::test
