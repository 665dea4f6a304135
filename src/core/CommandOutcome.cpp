#include "CommandOutcome.h"

#include "SharedState.h"
#include "TextTable.h"

namespace qzm {

QString CommandOutcomeText(CommandOutcome outcome, const SharedState& state) {
  switch (outcome) {
    case CommandOutcome::Queued:
      return {};
    case CommandOutcome::NotConnected:
      return state.LangText(1047);
    case CommandOutcome::OutsideHours:
      return TextTable::fill(state.LangText(1048),
                             {{QStringLiteral("f%"), QString::number(state.DayChartFrom)},
                              {QStringLiteral("t%"), QString::number(state.DayChartTo)}});
    case CommandOutcome::Invalid:
      return state.LangText(1084);
    case CommandOutcome::Busy:
      return state.LangText(1085);
    case CommandOutcome::Refused:
      return state.LangText(1086);
  }
  return {};
}

}  // namespace qzm
