#pragma once
// The recording: the current status list in the system database, one history row per
// inverter and one plant total row per polling cycle in the year file, and the plant energy
// totals summed from the year files at start-up.

#include <QDateTime>
#include <QString>

#include <functional>

#include "core/Recording.h"

namespace qzm {

class Clock;
class SharedState;
class MessageUi;
class TDM;

class HistoryRecorder : public Recording {
 public:
  HistoryRecorder(SharedState& state, Clock& clock, MessageUi& ui, TDM& dm);

  bool SaveMStatus() override;
  bool SaveHistoryData() override;
  bool SaveTotalPower() override;
  bool SavingHistoryData() const override { return bSaveHistoryData; }
  bool SavingTotalPower() const override { return bSaveTotalPower; }

  // Plant totals of today, this month, this year and since the first year, summed from the
  // history rows. False when a year file was missing or a sum could not be read; the
  // totals found so far stay.
  bool LoadEnergyTotals();

  // Time stamp of the rows of one recording, from the recording clock: the minute rounded
  // down to a multiple of 5 unless bExactMinute is set.
  QDateTime RowTimeStamp() const;

  // Mirror of the last save time.
  QDate curDate;
  int curHour = 0;
  int curMinute = 0;

  QString LastError;

 private:
  // Both row saves: operating window, year switch, one transaction, log lines, clock.
  bool SaveRows(bool& busyFlag, int successText,
                const std::function<bool(const QDateTime&, QString*)>& rows);
  bool SwitchYearFile();
  bool InsertHistoryRows(const QDateTime& stamp, QString* error);
  bool InsertTotalRow(const QDateTime& stamp, QString* error);
  QString SaveTimeText() const;

  bool bSaveHistoryData = false;
  bool bSaveTotalPower = false;

  SharedState& state_;
  Clock& clock_;
  MessageUi& ui_;
  TDM& dm_;
};

}  // namespace qzm
