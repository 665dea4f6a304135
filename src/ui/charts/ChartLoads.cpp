/*
 * Reads a day's values or a month's figures for one ID from the source the history accessor
 * returns at that moment, and passes each result through one shared check that shows failures.
 */
#include "ChartLoads.h"

#include "core/Calibration.h"
#include "core/TextTable.h"
#include "core/Texts.h"

namespace qzm {

double RatedPowerOf(const QString& id) {
  return ModelRatedPower(ModelOfID(id.trimmed()));
}

bool ChartLoads::Outcome(ReadOutcome outcome, const HistorySource& source) {
  // A chart that could not be read is never left silently empty.
  if (outcome == ReadOutcome::Failed)
    dialogs_.ShowBox(LangText(state_, Txt::SystemMessage),
                     TextTable::fill(LangText(state_, Txt::HistoryReadFailed),
                                     {{QStringLiteral("e%"), source.ReadError()}}),
                     BoxIcon::Error);
  // Only Ok gives true; a result that is neither Ok nor Failed gives false with no box from here.
  return outcome == ReadOutcome::Ok;
}

bool ChartLoads::Day(const QDate& day, const QString& id, Measurement column,
                     std::vector<TimedValue>* rows) {
  // Cleared first, so a missing source cannot leave an earlier load's rows behind.
  rows->clear();
  HistorySource* source = history_ ? history_() : nullptr;
  if (!source) return false;
  return Outcome(source->ReadDay(day, id, column, rows), *source);
}

bool ChartLoads::Month(int year, int month, const QString& id, std::vector<double>* days) {
  days->clear();
  HistorySource* source = history_ ? history_() : nullptr;
  if (!source) return false;
  return Outcome(source->ReadMonth(year, month, id, days), *source);
}

}  // namespace qzm
