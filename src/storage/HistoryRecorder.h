#pragma once
// The recording: the current status list in the system database, one history row per
// inverter and one plant total row per polling cycle in the year file, and the plant energy
// totals summed from the year files at start-up.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

#include "BackgroundStatistics.h"
#include "core/Recording.h"

namespace qzm {

class Clock;
class SharedState;
struct InverterSlot;
class MessageUi;
class TDM;

class HistoryRecorder : public Recording {
 public:
  HistoryRecorder(SharedState& state, Clock& clock, MessageUi& ui, TDM& dm);

  bool SaveMStatus() override;
  bool SaveHistoryData(const QDateTime& boundary) override;
  bool SaveTotalPower(const QDateTime& boundary) override;
  bool SavingHistoryData() const override { return bSaveHistoryData; }
  bool SavingTotalPower() const override { return bSaveTotalPower; }
  // Any of the three saves runs (each lets events through between rows).
  bool Saving() const { return bSaveHistoryData || bSaveTotalPower || bSaveMStatus; }

  // Plant totals of today, this month, this year and since the first year, summed from the
  // history rows, and each inverter's energy of today from today's history rows (so the
  // inverters' day energies add up to the plant's whatever save a killed run did last).
  // False when a year file was missing or could not be read (named in the status log and a
  // box); the totals found so far stay, and TotalsLoaded stays false.
  bool LoadEnergyTotals();
  // The totals stand for the stored history. Until they do, the status list keeps the stored
  // totals instead of writing these over them.
  bool TotalsLoaded = false;

  // DETAILLIST rewritten from the inverter table inside the caller's transaction on SysCon.
  bool WriteStatusList(QString* error);

  // Boundary of the rows the last save wrote (invalid before the first).
  QDateTime LastRecorded;

  QString LastError;

  // Many intervals' saves in one transaction, for writing history in bulk (a demo's seeded
  // days): BeginBatch opens the transaction on the year file, the saves of that year in between
  // write into it, EndBatch commits them all (or none). A commit per interval would wait for
  // the disk every time.
  bool BeginBatch(int year);
  bool EndBatch();

  // Blocks until the index statistics started by a save are recomputed (before the files
  // are closed, and for measurements).
  void WaitForStatistics() { statistics_.Wait(); }

 private:
  using Rows = std::function<bool(const QDateTime&, const std::vector<int>&, QString*)>;
  // Both row saves: the due slots, operating window, year switch, one transaction, log lines.
  bool SaveRows(const QDateTime& boundary, bool& busyFlag, bool InverterSlot::*due, int successText,
                const Rows& rows);
  bool SwitchYearFile(int year);
  // Index statistics of the current year file, once a day (the first recording of a run
  // included) and at start-up, recomputed in the background after the save.
  void RefreshStatistics(const QDate& day);
  QDate statisticsDay_;
  BackgroundStatistics statistics_;
  bool InsertHistoryRows(const QDateTime& stamp, const std::vector<int>& dueSlots, QString* error);
  bool InsertTotalRow(const QDateTime& stamp, const std::vector<int>& dueSlots, QString* error);
  bool ReadDayEnergies(const QDate& day, QString* error);
  // What DETAILLIST holds: per inverter (MIDATE, MIPOWERKWHDAY), and the plant's month, year
  // and all-time totals (empty when no row has them).
  struct StoredTotals {
    QHash<QString, std::pair<QVariant, QVariant>> days;
    QVariantList plant;
  };
  bool ReadStoredTotals(StoredTotals* stored, QString* error);

  int batchYear_ = 0;  // a batch's transaction is open on the year file of this year
  bool bSaveHistoryData = false;
  bool bSaveTotalPower = false;
  bool bSaveMStatus = false;

  SharedState& state_;
  Clock& clock_;
  MessageUi& ui_;
  TDM& dm_;
};

}  // namespace qzm
