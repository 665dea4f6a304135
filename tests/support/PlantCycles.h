#pragma once
// A plant of N inverters and what the answers of one poll cycle leave in the shared state (the
// response handler's accumulation), for the tests and helper programs that record cycles
// without a link.

#include <QString>

#include <vector>

#include "core/InverterList.h"
#include "core/SharedState.h"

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

}  // namespace qzm::test
