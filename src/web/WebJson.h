#pragma once
// The plant as the web page and the JSON API give it: the values the window shows, with the
// window's rounding (kWh to 4 places, watts, volts and amperes to 2).

#include "core/charts/HistorySource.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>
#include <vector>

namespace qzm {

class SharedState;
struct InverterSlot;

struct PlantFacts {
  bool modemAnswering = false;
  bool recordingBehind = false;
  int recordingWaiting = 0;
  // The day began and no cycle ran since: the plant is not polled at night, so the evening's
  // last power would stand until dawn.
  bool dayWithoutCycle = false;
};

// The window's rounding: kWh to 4 places; watts, volts, amperes and hours to 2.
double RoundedKwh(double kwh);
double RoundedTwo(double x);

// The station's status word of an inverter ("On", "Off", "Fault", "Null"), in English.
QString StateWord(const InverterSlot& slot);
// Its output power as the history row holds it: 0 unless it answered (and a cycle ran today).
double SlotPowerW(const InverterSlot& slot, bool dayWithoutCycle = false);
// The plant's power, summed as its history row sums it.
double PlantPowerW(const SharedState& state, bool dayWithoutCycle = false);
int AnsweringCount(const SharedState& state);

QJsonObject PlantJson(const SharedState& state, const PlantFacts& facts);
// total: its lifetime energy when known.
QJsonObject InverterJson(const InverterSlot& slot, std::optional<double> totalKwh,
                         bool dayWithoutCycle = false);
// The few values a tile shows, for the live updates.
QJsonObject TileJson(int slotNumber, const InverterSlot& slot, bool dayWithoutCycle = false);

// One day's five-minute points: time, power and the energy of the interval, as recorded.
QJsonArray DayPoints(const std::vector<TimedValue>& power, const std::vector<TimedValue>& energy);
// The energy of each day of a month (index 0 unused): [{day, energy_kwh}].
QJsonArray MonthDays(int year, int month, const std::vector<double>& days);

// The JSON error of a bad parameter: {"error": ..., "parameter": name}.
QByteArray ParameterError(const QString& name, const QString& why);

}  // namespace qzm
