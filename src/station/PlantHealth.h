#pragma once
// The plant's health: every inverter of the list judged against its peers (core/health) over
// the last week of history, read at start, when the list changes and when the day begins,
// and brought up to date with each cycle's rows once the history writer has saved them. The
// reads run on a thread of their own; the judging is done here, in the owner's thread, and
// each new snapshot is told to onChanged. The window, the broker and any other front end
// show this snapshot and decide nothing of their own.

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "core/SharedState.h"
#include "core/health/PlantHealthSnapshot.h"
#include "storage/InverterHourReads.h"

namespace qzm {

class Clock;

class TDM;

class PlantHealth {
 public:
  // Days of history the health looks back on, today included.
  static constexpr int kDays = 7;

  PlantHealth(SharedState& state, Clock& clock, TDM& dm, HealthSettings settings = {});
  ~PlantHealth();

  // Reads the week again (the plant loaded, the list or the day changed).
  void Reload();
  // The history writer saved the cycle of `stamp`.
  void CycleSaved(const QDateTime& stamp);

  const PlantHealthSnapshot& snapshot() const { return snapshot_; }
  const HealthSettings& settings() const { return settings_; }
  QString ReasonText(const InverterHealth& health) const;

  std::function<void()> onChanged;
  // Waits until every read asked for so far is judged (tests, tools).
  bool Flush(int timeoutMs = 30000);

 private:
  void Arrived(const InverterHourResult& result);
  void Judge();

  SharedState& state_;
  Clock& clock_;
  TDM& dm_;
  HealthSettings settings_;
  std::unique_ptr<InverterHourReader> reader_;
  int lastTag_ = 0;   // of the last read asked for
  int wholeTag_ = 0;  // of the last week's read; reads asked for before it are dropped
  bool wholePending_ = false;
  bool loaded_ = false;  // the week's read is in
  HealthInput input_;
  QHash<QString, size_t> index_;  // inverter ID -> input_.inverters
  std::set<QDateTime> stamps_;    // cycles already counted
  // This month's days before today, and the same days a year before (when that file exists);
  // today's part comes from input_.
  QHash<QString, InverterPeriod> monthPast_, lastYear_;
  bool lastYearRead_ = false;
  PlantHealthSnapshot snapshot_;
};

}  // namespace qzm
