#pragma once
// The recording's writer: cycle records go to the journal and then into the year files in
// threads of their own, on attachments of their own, so a frozen, slow or full database
// never holds up polling or the window.
//
// Every submitted record is appended to the journal and forced onto the disk by the journal
// thread; the database thread writes the journal's records in order, each in one transaction
// on its year file, then the newest status list. A failed write drops the attachments and is
// tried again on fresh ones after a pause that grows from a few seconds to a few minutes;
// nothing is given up. A record whose values the file refuses (which no retry mends) is set
// aside in a file beside the journal instead of holding up every record after it. While the
// journal's disk is full the records wait in memory (a week of 999 inverters at the least) and are
// journaled when there is space again. Once every journaled record is committed the journal is
// emptied.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "core/CycleRecord.h"
#include "core/Installation.h"
#include "storage/RecordJournal.h"
#include "storage/StatusList.h"
#include "storage/WriterConnections.h"

namespace qzm {

struct WriterPauses {
  int firstMs = 2000;  // after the first failure
  int maxMs = 180000;  // the pause doubles up to this
};

// How far the history is behind what was polled.
struct RecordingState {
  int waiting = 0;         // records not yet committed
  QDateTime oldest;        // the stamp of the oldest of them
  qint64 oldestAgeMs = 0;  // how long the oldest has been waiting
  QString error;           // why the last write failed; empty once one succeeded
  QString journalError;    // why the journal cannot be written; empty while it can
  int inMemory = 0;        // records held in memory only (the journal failing)
};

struct WriterEvent {
  // Refused: the year file will not take the record's values, so retrying cannot help; it
  // is set aside in the refused records' file (text: the reason, database: that file).
  enum Kind {
    Committed,
    WriteFailed,
    Refused,
    StatusListSaved,
    StatusListFailed,
    JournalFailed,
    Note
  };
  Kind kind = Note;
  QDateTime stamp;   // Committed, WriteFailed: the record's
  QString text;      // the failure's reason or the note
  QString database;  // WriteFailed, StatusListFailed: the database that failed, if known
  int rows = 0;      // Committed: rows written (0: all were there already)
  int pauseMs = 0;   // failures: the pause before the next try
};

class RecordWriter : public QObject {
  Q_OBJECT

 public:
  RecordWriter(const Installation& install, const QString& journalPath,
               WriterConnections::YearFileMaker makeYearFile, WriterPauses pauses = {});
  // Stops the threads (see Stop).
  ~RecordWriter() override;

  // The journal an earlier run left: its whole entries, the torn tail of a cut cut off
  // (*dropped bytes). Called before Start.
  bool ReadJournal(std::vector<JournalEntry>* entries, qint64* dropped, QString* error);
  // Starts the threads; the journal's records are written first. `today` (the station's
  // clock) names the current year, whose file gets fresh index statistics first.
  void Start(const QDate& today);
  bool Started() const { return started_; }

  void Submit(const CycleRecord& record);
  // The status list, written once the records before it are committed; a newer one replaces
  // one still waiting.
  void SubmitStatusList(const StatusList& list);

  RecordingState State() const;
  // How many records were committed so far (changes whenever the history grew).
  quint64 Commits() const;
  // The records still waiting, oldest first (for the totals at start-up and the broker).
  std::vector<CycleRecord> Waiting() const;

  // Waits until everything submitted is committed and the status list written, at most
  // timeoutMs; true when nothing waits.
  bool Flush(int timeoutMs);
  // Everything waiting is forgotten and the journal emptied (the history is being wiped).
  // Waits at most timeoutMs for a write under way; true when done.
  bool Discard(int timeoutMs);
  // Writes what it can within timeoutMs, then ends the threads; what is not committed stays
  // in the journal for the next start. A thread still inside the database client then is
  // left to end with the process.
  void Stop(int timeoutMs);
  // Stop left a thread inside the database client: the database does not answer, and every
  // other attachment to it would wait as long.
  bool Stuck() const { return stuck_; }

 signals:
  void happened(const qzm::WriterEvent& e);

 private:
  struct Core;
  std::shared_ptr<Core> core_;
  bool started_ = false;
  bool stuck_ = false;
};

}  // namespace qzm

Q_DECLARE_METATYPE(qzm::WriterEvent)
