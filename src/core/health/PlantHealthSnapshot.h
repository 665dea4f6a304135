#pragma once
// What the station last judged of the plant's health, as every front end reads it: each
// inverter of the list with its class, reason and days, the counts per class and the number
// of inverters answering.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

#include "core/PlantState.h"
#include "core/health/HealthRules.h"

namespace qzm {

class ConfigFile;

// How an inverter ages: this month so far against the same days of the month a year before,
// where the history has them.
struct InverterAgeing {
  double kwh = 0;
  double peakW = 0;
  std::optional<double> kwhLastYear;
  std::optional<double> peakWLastYear;
};

struct PlantHealthSnapshot {
  bool judged = false;                    // the week's history has been read
  QDateTime at;                           // when it was judged
  HealthSettings rules;                   // the thresholds it was judged by
  std::vector<InverterHealth> inverters;  // in list order
  std::vector<InverterAgeing> ageing;     // as inverters
  std::array<int, 5> byClass{};           // indexed by HealthClass
  int online = 0;                         // inverters answering when it was judged
  int low = 0;                            // inverters below their peers: low or dead
  QString error;                          // the last read that failed, if any
  int count(HealthClass c) const { return byClass[static_cast<size_t>(c)]; }
  // The inverter's health, nullptr when it is not in the list.
  const InverterHealth* find(const QString& id) const {
    for (const InverterHealth& h : inverters)
      if (h.id == id) return &h;
    return nullptr;
  }
};

// Inverters of the list whose last request was answered: the plant's inverters online.
int InvertersOnline(const PlantState& plant);

// Reads the installer's thresholds from the configuration ("Health/LowPercent",
// "Health/LowDays", "Health/IntermittentPercent", "Health/MinPeers", "Health/MinDayKwh");
// a value out of range keeps the default and is named in *problems.
HealthSettings ReadHealthSettings(const ConfigFile& file, QStringList* problems);

}  // namespace qzm
