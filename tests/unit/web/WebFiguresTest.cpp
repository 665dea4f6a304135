// The values the page and the metrics give: the window's rounding, nothing of a silent
// inverter's last readings, the plant summed as its history row, and lifetime counters that
// never go down in a run.

#include <gtest/gtest.h>

#include "core/SharedState.h"
#include "web/WebJson.h"
#include "web/WebMetrics.h"

#include <QJsonObject>

namespace qzm {
namespace {

// Fills slot n as a listed inverter. Every inverter gets the same readings, so tests differ only
// in ID, heard state and power. Energy and electrical values carry more decimals than the page
// shows, which makes the rounding visible.
void Listed(SharedState& state, int n, const char* id, Heard heard, double power) {
  InverterSlot& s = state.slot(n);
  s.InverterID = QString::fromLatin1(id);
  s.InverterModel = ModelOfID(s.InverterID);
  s.heard = heard;
  s.PowerFive = power;
  s.KwhDay = 1.23456;
  s.DcVoltage = 385549;  // 38.5549 V
  // Fixed-point with four decimals, like the voltage: 6349 is 0.6349 A, expected as 0.63 on the
  // page.
  s.AcCurrent = 6349;
  s.Temperature = 41;
  // Only ever raised, so slots may be filled in any order without hiding a higher one.
  state.MaxInverterNum = std::max(state.MaxInverterNum, n);
}

TEST(WebFigures, AnsweringAndSilentInverters) {
  SharedState state;
  Listed(state, 1, "2001", Heard::Answering, 123.456);
  // The silent and the not yet heard inverter keep a nonzero power, so a stale figure that slips
  // into the page or the sum fails the test.
  Listed(state, 2, "4A02", Heard::Silent, 99.0);
  Listed(state, 3, "D404", Heard::NotYet, 50.0);

  // The lifetime energy is passed in beside the slot; 10.00005 has a fifth decimal to be rounded
  // away.
  const QJsonObject answering = InverterJson(state.slot(1), 10.00005);
  EXPECT_EQ(answering["power_w"].toDouble(), 123.46);
  EXPECT_EQ(answering["energy_today_kwh"].toDouble(), 1.2346);
  EXPECT_EQ(answering["energy_total_kwh"].toDouble(), 10.0001);
  EXPECT_EQ(answering["dc_voltage_v"].toDouble(), 38.55);
  EXPECT_EQ(answering["ac_current_a"].toDouble(), 0.63);
  EXPECT_EQ(answering["temperature_c"].toInt(), 41);
  EXPECT_TRUE(answering["available"].toBool());

  for (int n : {2, 3}) {
    const QJsonObject silent = InverterJson(state.slot(n), std::nullopt);
    EXPECT_FALSE(silent["available"].toBool());
    EXPECT_EQ(silent["power_w"].toDouble(), 0.0);
    EXPECT_EQ(silent["energy_today_kwh"].toDouble(), 1.2346);  // the day's energy stays
    // Null, not 0, so that a missing reading can't be taken for a measured zero.
    for (const char* live : {"dc_voltage_v", "ac_current_a", "temperature_c", "energy_total_kwh"})
      EXPECT_TRUE(silent[live].isNull()) << live;
  }
  // The 99 and 50 W left in slots 2 and 3 are not counted, and the sum keeps the third decimal
  // that the inverter's own figure rounds to 123.46.
  EXPECT_DOUBLE_EQ(PlantPowerW(state), 123.456);
  EXPECT_EQ(AnsweringCount(state), 1);
  // After midnight, before the day's first cycle: no power, the readings stay.
  EXPECT_EQ(PlantPowerW(state, true), 0.0);
  const QJsonObject night = InverterJson(state.slot(1), 10.0, true);
  EXPECT_EQ(night["power_w"].toDouble(), 0.0);
  EXPECT_EQ(night["dc_voltage_v"].toDouble(), 38.55);
  EXPECT_EQ(TileJson(1, state.slot(1), true)["power_w"].toDouble(), 0.0);
}

// Returns the value on the first line that holds exactly this series, labels included. The added
// space stops a name from matching a longer one or its labelled form. A missing series gives -1,
// which works because no value expected here is negative.
double Sample(const QByteArray& text, const QByteArray& series) {
  for (const QByteArray& line : text.split('\n'))
    if (line.startsWith(series + ' ')) return line.mid(series.size() + 1).toDouble();
  return -1;
}

TEST(WebFigures, MetricsCountersNeverGoDown) {
  SharedState state;
  Listed(state, 1, "2001", Heard::Answering, 300);
  Listed(state, 2, "4A02", Heard::Silent, 0);
  state.PlantKwhAll = 50;
  // One object writes all three texts, since the later ones are checked against counters reached
  // in the earlier ones.
  MetricsText metrics;
  PlantFacts facts{true, false, 0};
  QByteArray text = metrics.Write(state, facts, {{"2001", 20.5}, {"4A02", 7}});
  EXPECT_EQ(Sample(text, "qzm_plant_power_watts"), 300);
  EXPECT_EQ(Sample(text, "qzm_inverter_power_watts{inverter=\"2001\"}"), 300);
  EXPECT_EQ(Sample(text, "qzm_inverter_power_watts{inverter=\"4A02\"}"), 0);
  EXPECT_EQ(Sample(text, "qzm_inverter_dc_voltage_volts{inverter=\"2001\"}"), 38.55);
  // A silent inverter's voltage is not repeated as if current.
  EXPECT_EQ(Sample(text, "qzm_inverter_dc_voltage_volts{inverter=\"4A02\"}"), -1);
  EXPECT_EQ(Sample(text, "qzm_modem_up"), 1);
  EXPECT_EQ(Sample(text, "qzm_plant_energy_kwh_total"), 50);
  EXPECT_TRUE(text.contains("# TYPE qzm_plant_energy_kwh_total counter\n"));
  EXPECT_TRUE(text.contains("# TYPE qzm_inverter_energy_kwh_total counter\n"));

  // A restored history reads less: the counters stay where they were.
  state.PlantKwhAll = 40;
  facts.modemAnswering = false;
  facts.recordingWaiting = 3;
  // Each inverter's counter is held separately: 19 is below the 20.5 already given and is ignored,
  // while 8 is above 7 and is taken.
  text = metrics.Write(state, facts, {{"2001", 19}, {"4A02", 8}});
  EXPECT_EQ(Sample(text, "qzm_plant_energy_kwh_total"), 50);
  EXPECT_EQ(Sample(text, "qzm_inverter_energy_kwh_total{inverter=\"2001\"}"), 20.5);
  EXPECT_EQ(Sample(text, "qzm_inverter_energy_kwh_total{inverter=\"4A02\"}"), 8);
  EXPECT_EQ(Sample(text, "qzm_modem_up"), 0);
  EXPECT_EQ(Sample(text, "qzm_recording_backlog_cycles"), 3);
  facts.dayWithoutCycle = true;
  // No lifetime energies are passed this time, and slot 1 still holds 300 W as answering: power
  // must drop to 0 while the plant counter stays at 50.
  text = metrics.Write(state, facts, {});
  EXPECT_EQ(Sample(text, "qzm_plant_power_watts"), 0);
  EXPECT_EQ(Sample(text, "qzm_inverter_power_watts{inverter=\"2001\"}"), 0);
  EXPECT_EQ(Sample(text, "qzm_plant_energy_kwh_total"), 50);
}

}  // namespace
}  // namespace qzm
