#pragma once
// The loads shared by the main charts, the chart window and the measurement windows: read the
// history for a day or a month, warn when the year file cannot be had, keep the busy cursor
// only for the load's duration (also when it stops early).

#include "core/SharedState.h"
#include "core/charts/HistorySource.h"
#include "core/ui/MessageUi.h"
#include "station/Dialogs.h"

#include <functional>

namespace qzm {

using HistoryAccess = std::function<HistorySource*()>;

// Rated power (W) of the model an inverter ID names.
double RatedPowerOf(const QString& id);

class ChartLoads {
 public:
  ChartLoads(SharedState& state, MessageUi& ui, Dialogs& dialogs, HistoryAccess history)
      : state_(state), ui_(ui), dialogs_(dialogs), history_(std::move(history)) {}

  // False when nothing could be read (a missing year file or a failed read has been shown).
  bool Day(const QDate& day, const QString& id, Measurement column, std::vector<TimedValue>* rows);
  bool Month(int year, int month, const QString& id, std::vector<double>* days);

  SharedState& state() { return state_; }
  MessageUi& ui() { return ui_; }
  Dialogs& dialogs() { return dialogs_; }

 private:
  bool Outcome(ReadOutcome outcome, const HistorySource& source);

  SharedState& state_;
  MessageUi& ui_;
  Dialogs& dialogs_;
  HistoryAccess history_;
};

// Keeps a flag set and the busy cursor on for the lifetime of a scope.
class LoadScope {
 public:
  LoadScope(MessageUi& ui, bool& flag) : ui_(ui), flag_(flag) {
    flag_ = true;
    ui_.SetBusyCursor(true);
  }
  ~LoadScope() {
    flag_ = false;
    ui_.SetBusyCursor(false);
  }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

 private:
  MessageUi& ui_;
  bool& flag_;
};

}  // namespace qzm
