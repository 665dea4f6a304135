#pragma once
// Which inverters underperform: each is compared with its peers (the inverters of its group
// where the installer gave one, else of its model), on the days and at the hours when the
// peers produce enough to judge. Pure: the history's days in, a class and its reason out.

#include <QDate>
#include <QString>

#include <vector>

#include "core/health/InverterDay.h"

namespace qzm {

enum class HealthClass { Ok, Low, Dead, Intermittent, Unknown };

// The class's name on the broker and in exports: "ok", "low", "dead", "intermittent",
// "unknown".
QString HealthClassName(HealthClass c);

// Why an inverter has its class; the words are the station's (HealthWords).
enum class HealthReason { AtPeers, BelowPeers, NoEnergy, FailedReads, FewPeers, NoJudgedDay };

struct HealthSettings {
  double lowRatio = 0.8;           // below this share of the peers' median is low...
  int lowDays = 3;                 // ...on this many judged days in a row
  double intermittentShare = 0.2;  // failed reads in more than this share of a day's cycles
  int minPeers = 3;                // fewer peers than this cannot be judged
  double minDayKwh = 0.1;          // a day whose peers' median is below this is too dark
  double judgedHourShare = 0.2;    // an hour counts when its peers' median reaches this share
                                   // of their best hour (no dawn, no dusk)
};

// One inverter of the list with its days, aligned with HealthInput::days.
struct HealthSubject {
  QString id;
  int model = 0;
  QString group;  // empty: compared within its model
  std::vector<InverterDay> days;
};

struct HealthInput {
  std::vector<QDate> days;  // oldest first; the last may be today, still in progress
  std::vector<HealthSubject> inverters;
};

struct DayHealth {
  QDate day;
  double kwh = 0;
  double peakW = 0;
  QTime peakAt;
  double productionHours = 0;
  double failedShare = 0;  // of the day's recorded cycles
  bool judged = false;     // the peers produced enough to judge
  double ratio = 0;        // energy at the judged hours against the peers' median (judged only)
};

struct InverterHealth {
  QString id;
  QString peers;  // the group, or empty when compared within the model
  HealthClass cls = HealthClass::Unknown;
  HealthReason reason = HealthReason::NoJudgedDay;
  int peerCount = 0;
  int judgedDays = 0;
  double ratio = 0;  // of the last judged day (0 when none)
  QDate reasonDay;   // the day the reason speaks of
  double failedShare = 0;
  std::vector<DayHealth> days;  // as HealthInput::days
};

// The health of every inverter, in the input's order.
std::vector<InverterHealth> JudgeHealth(const HealthInput& input, const HealthSettings& settings);

// Worst first: dead, intermittent, low, unknown, ok; within a class the lowest ratio first.
void SortWorstFirst(std::vector<InverterHealth>& list);

}  // namespace qzm
