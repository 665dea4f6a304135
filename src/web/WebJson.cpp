/*
 * Turns the live state and the history rows into the JSON objects of the web page. PlantJson,
 * InverterJson and TileJson take power through the same SlotPowerW, so a silent inverter counts as
 * 0 W in the plant's sum just as in its own entry. DayPoints and MonthDays shape the stored
 * series. Values are rounded only as they are written; sums, income and savings start from the
 * unrounded ones.
 */
#include "WebJson.h"

#include "core/Calibration.h"
#include "core/Conversions.h"
#include "core/PlantSummary.h"
#include "core/SharedState.h"
#include "core/TextTable.h"
#include "core/Texts.h"

#include <QJsonDocument>

#include <algorithm>

namespace qzm {

namespace {

// Fixed4 counts ten-thousandths: 2305000 stands for 230.5.
double FixedTwo(Fixed4 x) {
  return RoundTo(2, static_cast<double>(x) / 10000.0);
}

}  // namespace

// Energies keep four decimals: 1.23456 kWh is given as 1.2346.
double RoundedKwh(double kwh) {
  return RoundTo(4, kwh);
}
double RoundedTwo(double x) {
  return RoundTo(2, x);
}

// The status is held within 0 to 3, so 7 reads as 3 and -1 as 0, and the text number never leaves
// the four state texts. Language 1 makes the word English whatever the installation uses, so a
// program can compare it.
QString StateWord(const InverterSlot& slot) {
  return TextTable::text(Txt::StatusOn + std::clamp(slot.InverterStatus, 0, 3), 1).trimmed();
}

// The last power reading stays in the slot after an inverter falls silent or the day changes, so
// it counts only while the inverter answers and the day has had a cycle.
double SlotPowerW(const InverterSlot& slot, bool dayWithoutCycle) {
  return slot.heard == Heard::Answering && !dayWithoutCycle ? slot.PowerFive : 0.0;
}

// Sums in ten-thousandths of a watt: 100.25 W and 50.5 W give 1002500 + 505000 = 1507500, which is
// 150.75 W. Rounding just once at the end could differ from the plant's row in the last digit.
double PlantPowerW(const SharedState& state, bool dayWithoutCycle) {
  double sum = 0;  // x10000, rounded at each step as the plant's row is
  for (int n = 1; n <= state.MaxInverterNum; ++n)
    sum = static_cast<double>(
        NearestEven(sum + SlotPowerW(state.slot(n), dayWithoutCycle) * 10000.0));
  return sum / 10000.0;
}

// Counts by `heard` alone, so after midnight inverters can be answering while the power is still
// 0.
int AnsweringCount(const SharedState& state) {
  int count = 0;
  for (int n = 1; n <= state.MaxInverterNum; ++n)
    if (state.slot(n).heard == Heard::Answering) ++count;
  return count;
}

QJsonObject PlantJson(const SharedState& state, const PlantFacts& facts) {
  const auto income = [&](double kwh) { return IncomeOf(kwh, state.SellPowerPrice); };
  // The savings come from the lifetime energy, while the income is worked out for each of the four
  // periods.
  const Savings saved = SavingsOf(state.PlantKwhAll);
  return {
      {QStringLiteral("modem_id"), state.ModemID.trimmed()},
      {QStringLiteral("modem"),
       facts.modemAnswering ? QStringLiteral("connected") : QStringLiteral("lost")},
      {QStringLiteral("recording"),
       facts.recordingBehind ? QStringLiteral("behind") : QStringLiteral("ok")},
      {QStringLiteral("recording_waiting"), facts.recordingWaiting},
      {QStringLiteral("power_w"), RoundedTwo(PlantPowerW(state, facts.dayWithoutCycle))},
      {QStringLiteral("energy_today_kwh"), RoundedKwh(state.PlantKwhDay)},
      {QStringLiteral("energy_month_kwh"), RoundedKwh(state.PlantKwhMonth)},
      {QStringLiteral("energy_year_kwh"), RoundedKwh(state.PlantKwhYear)},
      {QStringLiteral("energy_total_kwh"), RoundedKwh(state.PlantKwhAll)},
      {QStringLiteral("last_cycle"), state.LastCycleEnd.isValid()
                                         ? QJsonValue(state.LastCycleEnd.toString(Qt::ISODate))
                                         : QJsonValue()},
      {QStringLiteral("inverters"), state.MaxInverterNum},
      {QStringLiteral("answering"), AnsweringCount(state)},
      {QStringLiteral("income"), QJsonObject{{QStringLiteral("today"), income(state.PlantKwhDay)},
                                             {QStringLiteral("month"), income(state.PlantKwhMonth)},
                                             {QStringLiteral("year"), income(state.PlantKwhYear)},
                                             {QStringLiteral("total"), income(state.PlantKwhAll)}}},
      {QStringLiteral("savings_t"), QJsonObject{{QStringLiteral("coal"), saved.coal},
                                                {QStringLiteral("co2"), saved.co2},
                                                {QStringLiteral("so2"), saved.so2},
                                                {QStringLiteral("no2"), saved.no2}}},
  };
}

// An empty totalKwh gives null. For a silent inverter the voltages, currents and temperature are
// null, but the power is 0 and today's energy stays, because what was produced remains true.
QJsonObject InverterJson(const InverterSlot& s, std::optional<double> totalKwh,
                         bool dayWithoutCycle) {
  const bool answering = s.heard == Heard::Answering;
  // A silent inverter's readings are gone: none is repeated as if it were current.
  const auto live = [answering](double value) {
    return answering ? QJsonValue(value) : QJsonValue();
  };
  return {
      {QStringLiteral("id"), s.InverterID.trimmed()},
      {QStringLiteral("model"), ModelName(s.InverterModel)},
      {QStringLiteral("state"), StateWord(s)},
      {QStringLiteral("available"), answering},
      {QStringLiteral("power_w"), RoundedTwo(SlotPowerW(s, dayWithoutCycle))},
      {QStringLiteral("energy_today_kwh"), RoundedKwh(s.KwhDay)},
      {QStringLiteral("energy_total_kwh"),
       totalKwh ? QJsonValue(RoundedKwh(*totalKwh)) : QJsonValue()},
      {QStringLiteral("dc_voltage_v"), live(FixedTwo(s.DcVoltage))},
      {QStringLiteral("dc_current_a"), live(FixedTwo(s.DcCurrent))},
      {QStringLiteral("ac_voltage_v"), live(FixedTwo(s.AcVoltage))},
      {QStringLiteral("ac_current_a"), live(FixedTwo(s.AcCurrent))},
      {QStringLiteral("temperature_c"), live(s.Temperature)},
      {QStringLiteral("limit_pct"), s.PowerTrack},
  };
}

// The short form of InverterJson, with the slot number added to place the tile.
QJsonObject TileJson(int slotNumber, const InverterSlot& s, bool dayWithoutCycle) {
  return {{QStringLiteral("slot"), slotNumber},
          {QStringLiteral("id"), s.InverterID.trimmed()},
          {QStringLiteral("state"), StateWord(s)},
          {QStringLiteral("available"), s.heard == Heard::Answering},
          {QStringLiteral("power_w"), RoundedTwo(SlotPowerW(s, dayWithoutCycle))},
          {QStringLiteral("energy_today_kwh"), RoundedKwh(s.KwhDay)}};
}

// The power rows decide which points there are. Energy is matched on the full time, seconds
// included, although only HH:mm is written. A power row without a partner gets 0 kWh, an energy
// row without one is dropped, and of two energy rows with the same time the later wins.
QJsonArray DayPoints(const std::vector<TimedValue>& power, const std::vector<TimedValue>& energy) {
  QHash<QTime, double> kwh;
  for (const TimedValue& row : energy) kwh.insert(row.time, row.value);
  QJsonArray points;
  for (const TimedValue& row : power)
    points.append(QJsonObject{{QStringLiteral("time"), row.time.toString(QStringLiteral("HH:mm"))},
                              {QStringLiteral("power_w"), RoundedTwo(row.value)},
                              {QStringLiteral("energy_kwh"), RoundedKwh(kwh.value(row.time))}});
  return points;
}

// `days` is indexed by the day of the month, so days[1] is the 1st and element 0 is not used. A
// short vector is filled up with 0: February 2024 always gives 29 entries. Year and month must
// form a valid date, which ParseMonth sees to for the web request.
QJsonArray MonthDays(int year, int month, const std::vector<double>& days) {
  QJsonArray list;
  const int count = QDate(year, month, 1).daysInMonth();
  for (int d = 1; d <= count; ++d)
    list.append(QJsonObject{
        {QStringLiteral("day"), QDate(year, month, d).toString(Qt::ISODate)},
        {QStringLiteral("energy_kwh"),
         RoundedKwh(static_cast<std::size_t>(d) < days.size() ? days[static_cast<std::size_t>(d)]
                                                              : 0)}});
  return list;
}

// Only the body; BadParameter adds the status 400 and the type.
QByteArray ParameterError(const QString& name, const QString& why) {
  return QJsonDocument(
             QJsonObject{{QStringLiteral("error"), why}, {QStringLiteral("parameter"), name}})
      .toJson(QJsonDocument::Compact);
}

}  // namespace qzm
