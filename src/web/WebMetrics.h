#pragma once
// The plant in the Prometheus text format (version 0.0.4): gauges for the present values,
// counters for the lifetime energies. A counter never goes down in a run, whatever the
// history says after a restore: it stays at the highest value it gave.

#include "WebJson.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace qzm {

class SharedState;

class MetricsText {
 public:
  // inverterTotals: each inverter's lifetime kWh where known.
  QByteArray Write(const SharedState& state, const PlantFacts& facts,
                   const QHash<QString, double>& inverterTotals);

 private:
  double counter(const QString& key, double value);
  QHash<QString, double> highest_;
};

}  // namespace qzm
