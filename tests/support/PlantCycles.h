#pragma once
// A plant of N inverters, what the answers of one poll cycle leave in the shared state (the
// response handler's accumulation), and poll cycles handed to the recording as the polling
// scheduler hands them, for the tests and helper programs that record without a link.

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <map>
#include <vector>

#include "core/Clock.h"
#include "core/InverterList.h"
#include "core/RollOver.h"
#include "core/SharedState.h"
#include "storage/HistoryRecorder.h"

namespace qzm::test {

// Inverters 2001, 2002, ... (hex digits), as a plant's list names them.
inline void SetUpPlant(SharedState& state, int inverters) {
  std::vector<InverterListEntry> list;
  for (int i = 1; i <= inverters; ++i)
    list.push_back({QStringLiteral("2%1").arg(i, 3, 16, QLatin1Char('0')).toUpper()});
  ApplyInverterList(state, QStringLiteral("12345678"), list);
}

// Every inverter answered in cycle `cycle`: its reading is due for the record.
inline void AnswerCycle(SharedState& state, int cycle) {
  for (int i = 1; i <= state.MaxInverterNum; ++i) {
    InverterSlot& s = state.slot(i);
    s.PowerFive = 100.0 + i % 97 + cycle;
    s.KwhFive = 0.0083 + 0.0001 * (i % 13);
    s.PowerFiveStr = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
    s.KwhDay += s.KwhFive;
    for (double* total :
         {&state.PlantKwhDay, &state.PlantKwhMonth, &state.PlantKwhYear, &state.PlantKwhAll})
      *total += s.KwhFive;
    s.RecordDue = true;
  }
}

// Poll cycles at the clock's boundaries, each answered by every inverter and handed to the
// recording with the status list; the clock moves on five minutes after each.
class PolledCycles {
 public:
  PolledCycles(SharedState& state, Clock& clock) : state_(state), clock_(clock) {}

  // One cycle; how long the hand-over to the recording took.
  qint64 Poll(HistoryRecorder& recorder) {
    const QDateTime boundary = clock_.now();
    RollOverTotals(state_, boundary.date());
    AnswerCycle(state_, static_cast<int>(stamps_.size()) + 1);
    QElapsedTimer took;
    took.start();
    recorder.SaveCycle(boundary);
    recorder.SaveMStatus();
    const qint64 ms = took.elapsed();
    stamps_.push_back(boundary);
    clock_.advance(5 * 60 * 1000);
    return ms;
  }

  // The stamps polled so far, by year.
  std::map<int, std::vector<QDateTime>> ByYear() const {
    std::map<int, std::vector<QDateTime>> years;
    for (const QDateTime& stamp : stamps_) years[stamp.date().year()].push_back(stamp);
    return years;
  }

 private:
  SharedState& state_;
  Clock& clock_;
  std::vector<QDateTime> stamps_;
};

}  // namespace qzm::test
