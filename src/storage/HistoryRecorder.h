#pragma once
// The recording: each poll cycle's record, kept by the journal and written into the year
// file by the recording writer (its own threads and attachments), the status list in the
// system database after it, and the plant energy totals summed at start-up from the year
// files and the journal's records not yet in them.

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

#include "core/Recording.h"
#include "storage/RecordWriter.h"

namespace qzm {

class Clock;
class SharedState;
class MessageUi;
class TDM;

class HistoryRecorder : public QObject, public Recording {
  Q_OBJECT

 public:
  HistoryRecorder(SharedState& state, Clock& clock, MessageUi& ui, TDM& dm,
                  WriterPauses pauses = {});
  ~HistoryRecorder() override;

  // Both only hand a value to the writer and return at once.
  bool SaveMStatus() override;
  void SaveCycle(const QDateTime& boundary) override;

  // Plant totals of today, this month, this year and since the first year, summed from the
  // history rows, and each inverter's energy of today from today's history rows (so the
  // inverters' day energies add up to the plant's whatever save a killed run did last).
  // The journal's records that are not in the history yet count too: they will be, and they
  // are written first. False when a year file was missing or could not be read (named in
  // the status log, the first of them in TotalsFailure); the totals found so far stay, and
  // TotalsLoaded stays false.
  bool LoadEnergyTotals();
  QString TotalsFailure;
  // The totals stand for the stored history. Until they do, the status list keeps the stored
  // totals instead of writing these over them.
  bool TotalsLoaded = false;

  // Each inverter's energy of the days before `day`: the history's (ReadPastInverterEnergy)
  // and that of the records still waiting, read so that a commit in between counts once.
  bool PastInverterEnergy(const QDate& day, QHash<QString, double>* kwh, QString* error);

  // How far the history is behind, as the writer has it now.
  RecordingState State() const { return writer_.State(); }
  // Tells whoever follows the recording that the writer's state may have changed (a commit,
  // a failure, the journal); the station decides what the operator is told.
  std::function<void()> onStateChanged;
  // A cycle's rows went into the year file (not heard for a record that was there already).
  std::function<void(const QDateTime& stamp)> onCycleSaved;

  // Waits until everything handed over is written (tests, tools); true when it was.
  bool Flush(int timeoutMs = 60000) { return writer_.Flush(timeoutMs); }
  // At exit: writes what it can within timeoutMs; the rest stays in the journal. The number
  // of records left.
  int Finish(int timeoutMs);
  // Finish found the writer held up inside the database (a server that does not answer).
  bool DatabaseStuck() const { return writer_.Stuck(); }
  // Forgets every waiting record and empties the journal: the history is being wiped.
  bool Discard();

  // The stamp of the last record handed to the writer (invalid before the first).
  QDateTime LastRecorded;

  QString LastError;

 private:
  void OnWriterEvent(const WriterEvent& e);
  void EnsureStarted();
  // The journal's records not yet in the history, added to the totals loaded.
  void AddJournaledEnergy(const QDate& today);

  SharedState& state_;
  Clock& clock_;
  MessageUi& ui_;
  TDM& dm_;
  RecordWriter writer_;
};

}  // namespace qzm
