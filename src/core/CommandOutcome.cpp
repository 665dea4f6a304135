/*
 * Turns a command's outcome into the short phrase the operator sees, looked up through LangText.
 * Only the out-of-hours phrase is a template: its "f%" and "t%" marks are replaced by the hours
 * held in DayChartFrom and DayChartTo.
 */
#include "CommandOutcome.h"

#include "SharedState.h"
#include "TextTable.h"
#include "core/Texts.h"

namespace qzm {

QString CommandOutcomeText(CommandOutcome outcome, const SharedState& state) {
  switch (outcome) {
    case CommandOutcome::Queued:
      return {};
    case CommandOutcome::NotConnected:
      return LangText(state, Txt::RefuseNotConnected);
    case CommandOutcome::OutsideHours:
      return TextTable::fill(LangText(state, Txt::RefuseOutsideHours),
                             {{QStringLiteral("f%"), QString::number(state.DayChartFrom)},
                              {QStringLiteral("t%"), QString::number(state.DayChartTo)}});
    case CommandOutcome::Invalid:
      return LangText(state, Txt::OutcomeInvalid);
    case CommandOutcome::Busy:
      return LangText(state, Txt::OutcomeBusy);
    case CommandOutcome::Refused:
      return LangText(state, Txt::OutcomeRefused);
  }
  // Reached only by a value that is none of the enumerators, since each of them returns above.
  return {};
}

}  // namespace qzm
