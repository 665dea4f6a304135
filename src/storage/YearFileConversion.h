#pragma once
// A year file from an earlier installation or a restored backup, brought to this station's
// layout once: its missing indexes, and the per-day tables (DAYENERGY, MIDAYENERGY,
// MIMONTHENERGY) with their triggers, filled from its history. Until then every start sums
// the totals, and every list its sums, from a year of history rows.
//
// It runs on an attachment of its own while the station records into the same file. The
// recording's writer holds YearFileWriteGate() while it writes a record; the conversion takes
// it twice, briefly: when the triggers start keeping the tables and the snapshot the history
// is summed from is taken (so every history row is either in that snapshot or seen by the
// triggers, never both), and when the snapshot's sums are added to the tables.
//
// Each step commits by itself. The table CONVERSIONDAYS (the snapshot's sums) is there from
// the first step to the last; while it is, no read uses the per-day tables (HasPerDayTable)
// and the next conversion starts over. So a conversion cut anywhere, by a kill or a stop,
// leaves a file that is read soundly from its history and converted again.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <mutex>

#include "storage/DataModule.h"

namespace qzm {

// Held by whatever writes history rows into a year file, around each transaction.
std::mutex& YearFileWriteGate();

// Said (under YearFileWriteGate) by whatever empties a year file's history: a conversion
// whose snapshot was taken before gives up and is done again at the next start.
void NoteHistoryEmptied();

// The per-day table `table` exists and holds the whole history (no conversion is under way
// in the file or was cut).
bool HasPerDayTable(QSqlDatabase& con, const QString& table);

// The file lacks indexes or per-day tables, or a conversion of it was cut. False with the
// reason when its catalogue cannot be read.
bool NeedsConversion(QSqlDatabase& con, bool* needed, QString* error);

// The steps, in order; Done once the file is in the station's layout.
enum class ConversionStep { Started, IndexesBuilt, TriggersOn, Summed, Added, Done };
inline constexpr int kConversionSteps = 5;  // after Started

// Lets another thread cut a conversion: at once, inside the statement it runs (the engine
// rolls that step back), as when the run ends.
class ConversionCancel {
 public:
  void Cancel();
  bool Cancelled() const { return cancelled_; }
  // The converting thread's attachment, while it is open.
  void Attach(QSqlDatabase& con);
  void Detach();

 private:
  std::mutex mutex_;
  std::atomic<bool> cancelled_{false};
  QVariant handle_;  // the engine's handle of the attachment
};

// Converts the file (through a connection of the calling thread's own); the server users
// `readers` may read the new tables as they read the rest. `reached` hears of each step once
// it is committed; it returns false to cut the conversion there (tests). False with the
// reason when it failed or was cut.
bool ConvertYearFile(const ConnectionSettings& file, const QStringList& readers,
                     const std::function<bool(ConversionStep)>& reached, ConversionCancel* cancel,
                     QString* error);

}  // namespace qzm
