/*
 * Writes the plant as Prometheus text: first the values of the whole plant, then one family after
 * another from a table of per-inverter readings, then the inverters' lifetime energies. Each
 * family is a Head followed by its Samples. Everything is computed anew from the arguments of
 * Write except highest_, which lasts from call to call and keeps the counters from falling.
 */
#include "WebMetrics.h"

#include "core/Conversions.h"
#include "core/SharedState.h"

namespace qzm {

namespace {

// Holds bare pointers, so the texts must outlive it; string literals do.
struct Family {
  const char* name;
  const char* type;
  const char* help;
};

// One family's header lines.
void Head(QByteArray& out, const Family& f) {
  // The help text goes out unescaped, so it must hold no backslash or line break.
  out += "# HELP ";
  out += f.name;
  out += ' ';
  out += f.help;
  out += "\n# TYPE ";
  out += f.name;
  out += ' ';
  out += f.type;
  out += '\n';
}

// An empty inverter means a value of the whole plant, written without a label. With the ID 1A2B
// the line reads name{inverter="1A2B"} 250.5.
void Sample(QByteArray& out, const char* name, const QString& inverter, double value) {
  out += name;
  if (!inverter.isEmpty()) {
    // IDs are hex digits: nothing to escape.
    out += "{inverter=\"";
    out += inverter.toLatin1();
    out += "\"}";
  }
  out += ' ';
  // Fifteen digits hide the binary remainder of a double: 0.30000000000000004 is written as 0.3.
  out += QByteArray::number(value, 'g', 15);
  out += '\n';
}

}  // namespace

// A new key starts at 0. Given 120.5, then 118, then 121, it returns 120.5, 120.5 and 121.
double MetricsText::counter(const QString& key, double value) {
  double& high = highest_[key];
  if (value > high) high = value;
  return high;
}

QByteArray MetricsText::Write(const SharedState& state, const PlantFacts& facts,
                              const QHash<QString, double>& inverterTotals) {
  QByteArray out;
  // Only an estimate to save reallocations, 9256 bytes for ten inverters; the text grows past it
  // if needed.
  out.reserve(256 + state.MaxInverterNum * 900);
  const auto plantGauge = [&](const Family& f, double value) {
    Head(out, f);
    Sample(out, f.name, {}, value);
  };
  plantGauge({"qzm_plant_power_watts", "gauge", "Output power of the plant."},
             RoundTo(2, PlantPowerW(state, facts.dayWithoutCycle)));
  plantGauge({"qzm_plant_energy_today_kwh", "gauge", "Energy of the plant today."},
             RoundTo(4, state.PlantKwhDay));
  // The empty key belongs to the plant. It cannot meet an inverter's, since blank IDs are skipped
  // before counter is called.
  plantGauge({"qzm_plant_energy_kwh_total", "counter", "Lifetime energy of the plant."},
             counter(QString(), RoundTo(4, state.PlantKwhAll)));
  plantGauge({"qzm_modem_up", "gauge", "1 while the modem answers."}, facts.modemAnswering ? 1 : 0);
  plantGauge({"qzm_recording_behind", "gauge", "1 while the history does not keep up."},
             facts.recordingBehind ? 1 : 0);
  plantGauge({"qzm_recording_backlog_cycles", "gauge", "Cycles not yet in the history."},
             facts.recordingWaiting);
  plantGauge({"qzm_inverters", "gauge", "Inverters in the list."}, state.MaxInverterNum);
  plantGauge({"qzm_inverters_answering", "gauge", "Inverters that answered their last request."},
             AnsweringCount(state));

  // Per inverter; a silent inverter's live readings are left out rather than repeated.
  struct PerInverter {
    Family family;
    // True for readings that make sense only while the inverter answers; its line is then dropped
    // when it is silent.
    bool live;
    double (*value)(const InverterSlot&, bool dayWithoutCycle);
  };
  // The rows are written in this order. Voltages and currents are stored as ten-thousandths:
  // 2305000 becomes 230.5. Only the power row uses the night flag; the others take it to share one
  // function type.
  static const PerInverter kPer[] = {
      {{"qzm_inverter_power_watts", "gauge", "Output power of the inverter."},
       false,
       [](const InverterSlot& s, bool night) { return RoundTo(2, SlotPowerW(s, night)); }},
      {{"qzm_inverter_energy_today_kwh", "gauge", "Energy of the inverter today."},
       false,
       [](const InverterSlot& s, bool) { return RoundTo(4, s.KwhDay); }},
      {{"qzm_inverter_dc_voltage_volts", "gauge", "DC input voltage."},
       true,
       [](const InverterSlot& s, bool) { return RoundTo(2, s.DcVoltage / 10000.0); }},
      {{"qzm_inverter_dc_current_amperes", "gauge", "DC input current."},
       true,
       [](const InverterSlot& s, bool) { return RoundTo(2, s.DcCurrent / 10000.0); }},
      {{"qzm_inverter_ac_voltage_volts", "gauge", "AC output voltage."},
       true,
       [](const InverterSlot& s, bool) { return RoundTo(2, s.AcVoltage / 10000.0); }},
      {{"qzm_inverter_ac_current_amperes", "gauge", "AC output current."},
       true,
       [](const InverterSlot& s, bool) { return RoundTo(2, s.AcCurrent / 10000.0); }},
      {{"qzm_inverter_temperature_celsius", "gauge", "Temperature of the inverter."},
       true,
       [](const InverterSlot& s, bool) { return static_cast<double>(s.Temperature); }},
      {{"qzm_inverter_limit_percent", "gauge", "Output power limit."},
       false,
       [](const InverterSlot& s, bool) { return static_cast<double>(s.PowerTrack); }},
      {{"qzm_inverter_state", "gauge", "0 on, 1 off, 2 fault, 3 null."},
       false,
       [](const InverterSlot& s, bool) { return static_cast<double>(s.InverterStatus); }},
      {{"qzm_inverter_up", "gauge", "1 while the inverter answers."},
       false,
       [](const InverterSlot& s, bool) { return s.heard == Heard::Answering ? 1.0 : 0.0; }},
  };
  // Families outside, inverters inside: the format wants all samples of a family together under
  // its header.
  for (const PerInverter& per : kPer) {
    Head(out, per.family);
    for (int n = 1; n <= state.MaxInverterNum; ++n) {
      const InverterSlot& s = state.slot(n);
      const QString id = s.InverterID.trimmed();
      // A blank ID must be skipped, or Sample would write the value without a label, as if it were
      // the plant's.
      if (id.isEmpty() || (per.live && s.heard != Heard::Answering)) continue;
      Sample(out, per.family.name, id, per.value(s, facts.dayWithoutCycle));
    }
  }
  // Kept out of the table because its values come from inverterTotals and pass through counter,
  // which a plain function of the slot cannot do.
  const Family total{"qzm_inverter_energy_kwh_total", "counter",
                     "Lifetime energy of the inverter."};
  Head(out, total);
  for (int n = 1; n <= state.MaxInverterNum; ++n) {
    const QString id = state.slot(n).InverterID.trimmed();
    const auto known = inverterTotals.constFind(id);
    // An inverter without a known total gets no line; a 0 would read as a real lifetime energy.
    if (id.isEmpty() || known == inverterTotals.constEnd()) continue;
    Sample(out, total.name, id, counter(id, RoundTo(4, *known)));
  }
  return out;
}

}  // namespace qzm
