#include "RecordWriter.h"

#include <QElapsedTimer>
#include <QSet>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "CycleWrite.h"
#include "DataModule.h"
#include "RecordJournal.h"

namespace qzm {

namespace {

// A week of polling around the clock: what waits in memory while the journal cannot be
// written. Beyond it the oldest record is given up (and said so).
constexpr std::size_t kMaxInMemory = 7 * 24 * 12;
constexpr int kJournalChunk = 16;
constexpr int kJournalFirstPauseMs = 1000;
constexpr int kJournalMaxPauseMs = 60000;

int Pause(int first, int max, int failures) {
  qint64 pause = first;
  for (int i = 1; i < failures && pause < max; ++i) pause *= 2;
  return static_cast<int>(std::min<qint64>(pause, max));
}

}  // namespace

struct RecordWriter::Core {
  Core(const Installation& install, const QString& journalPath,
       WriterConnections::YearFileMaker makeYearFile, WriterPauses pauses)
      : install(install),
        journal(journalPath),
        refused(journalPath + QStringLiteral(".refused")),
        makeYearFile(std::move(makeYearFile)),
        pauses(pauses) {
    since.start();
  }

  const Installation install;
  RecordJournal journal;
  RecordJournal refused;  // records the year files would not take, kept for a person
  const WriterConnections::YearFileMaker makeYearFile;
  const WriterPauses pauses;
  QElapsedTimer since;

  std::mutex fileMutex;          // the journal file; taken before `mutex` when both are needed
  std::mutex mutex;              // everything below
  std::condition_variable wake;  // work, or an end, for a thread
  std::condition_variable done;  // something committed, discarded or ended

  struct Held {
    quint64 seq;
    QByteArray bytes;  // EncodeRecord
  };
  std::deque<Held> memory;  // submitted, not yet in the journal
  struct Waiting {
    quint64 seq;
    QDateTime stamp;
    qint64 sinceMs;
  };
  std::deque<Waiting> waiting;  // submitted or journaled, not yet committed, by seq
  qint64 journalEnd = 0;        // bytes of whole entries in the journal
  qint64 cursor = 0;            // the database thread's place in the journal
  quint64 nextSeq = 1;
  quint64 commits = 0;
  std::optional<StatusList> statusList;
  quint64 statusGeneration = 0;  // rises with every status list submitted
  QString error;
  QString journalError;
  bool clearFailed = false;
  bool starting = true;
  QDate today;  // when the writer started, by the station's clock  // the start's own work (the
                // current year's statistics) is not done
  bool draining = false;
  bool stopping = false;
  bool discard = false;
  int running = 0;  // threads that have not ended
  RecordWriter* owner = nullptr;

  void Post(const WriterEvent& e) {
    // Under `mutex`: the owner clears itself under it before it goes.
    if (!owner) return;
    RecordWriter* to = owner;
    QMetaObject::invokeMethod(
        to, [to, e] { emit to->happened(e); }, Qt::QueuedConnection);
  }

  void Committed(quint64 seq) {
    while (!waiting.empty() && waiting.front().seq <= seq) waiting.pop_front();
    ++commits;
    clearFailed = false;
  }

  void DatabaseLoop();
  void JournalLoop();
  bool WriteRecord(WriterConnections& cons, const CycleRecord& record, WriterEvent* outcome,
                   QStringList* notes);
  void DiscardAll(std::vector<JournalEntry>& chunk);
  void Ended() {
    --running;
    done.notify_all();
  }
};

RecordWriter::RecordWriter(const Installation& install, const QString& journalPath,
                           WriterConnections::YearFileMaker makeYearFile, WriterPauses pauses)
    : core_(std::make_shared<Core>(install, journalPath, std::move(makeYearFile), pauses)) {
  qRegisterMetaType<WriterEvent>();
  core_->owner = this;
}

RecordWriter::~RecordWriter() {
  Stop(0);
  std::lock_guard lock(core_->mutex);
  core_->owner = nullptr;
}

bool RecordWriter::ReadJournal(std::vector<JournalEntry>* entries, qint64* dropped,
                               QString* error) {
  Core& c = *core_;
  std::lock_guard file(c.fileMutex);
  entries->clear();
  if (!c.journal.Repair(dropped, error)) return false;
  qint64 offset = 0;
  for (;;) {
    std::vector<JournalEntry> chunk;
    qint64 next = offset;
    if (!c.journal.Read(offset, 64, &chunk, &next, error)) return false;
    if (chunk.empty()) break;
    offset = next;
    for (JournalEntry& e : chunk) entries->push_back(std::move(e));
  }
  std::lock_guard lock(c.mutex);
  c.journalEnd = offset;
  c.waiting.clear();
  for (const JournalEntry& e : *entries) {
    c.waiting.push_back({e.seq, e.record.stamp, c.since.elapsed()});
    c.nextSeq = std::max(c.nextSeq, e.seq + 1);
  }
  return true;
}

void RecordWriter::Start(const QDate& today) {
  if (started_) return;
  started_ = true;
  {
    std::lock_guard lock(core_->mutex);
    core_->running = 2;
    core_->today = today;
  }
  std::thread([core = core_] { core->DatabaseLoop(); }).detach();
  std::thread([core = core_] { core->JournalLoop(); }).detach();
}

void RecordWriter::Submit(const CycleRecord& record) {
  Core& c = *core_;
  std::lock_guard lock(c.mutex);
  const quint64 seq = c.nextSeq++;
  if (c.memory.size() >= kMaxInMemory) {
    // Only when the journal has failed for a week: the oldest cycle cannot be kept.
    WriterEvent lost;
    lost.kind = WriterEvent::Note;
    lost.text = QStringLiteral(
        "recording: the journal could not be written for too long; "
        "the oldest waiting cycle is given up");
    c.Post(lost);
    const quint64 gone = c.memory.front().seq;
    c.memory.pop_front();
    for (auto it = c.waiting.begin(); it != c.waiting.end(); ++it)
      if (it->seq == gone) {
        c.waiting.erase(it);
        break;
      }
  }
  c.memory.push_back({seq, EncodeRecord(seq, record)});
  c.waiting.push_back({seq, record.stamp, c.since.elapsed()});
  c.wake.notify_all();
}

void RecordWriter::SubmitStatusList(const StatusList& list) {
  std::lock_guard lock(core_->mutex);
  core_->statusList = list;
  ++core_->statusGeneration;
  core_->wake.notify_all();
}

RecordingState RecordWriter::State() const {
  Core& c = *core_;
  std::lock_guard lock(c.mutex);
  RecordingState s;
  s.waiting = static_cast<int>(c.waiting.size());
  if (!c.waiting.empty()) {
    s.oldest = c.waiting.front().stamp;
    s.oldestAgeMs = c.since.elapsed() - c.waiting.front().sinceMs;
  }
  s.error = c.error;
  s.journalError = c.journalError;
  s.inMemory = static_cast<int>(c.memory.size());
  return s;
}

quint64 RecordWriter::Commits() const {
  std::lock_guard lock(core_->mutex);
  return core_->commits;
}

std::vector<CycleRecord> RecordWriter::Waiting() const {
  Core& c = *core_;
  std::lock_guard file(c.fileMutex);
  std::vector<JournalEntry> entries;
  for (qint64 offset = 0;;) {
    std::vector<JournalEntry> chunk;
    qint64 next = offset;
    if (!c.journal.Read(offset, 64, &chunk, &next, nullptr) || chunk.empty()) break;
    offset = next;
    for (JournalEntry& e : chunk) entries.push_back(std::move(e));
  }
  std::lock_guard lock(c.mutex);
  QSet<quint64> seqs;
  for (const auto& w : c.waiting) seqs.insert(w.seq);
  std::vector<CycleRecord> records;
  for (JournalEntry& e : entries)
    if (seqs.remove(e.seq)) records.push_back(std::move(e.record));
  for (const Core::Held& h : c.memory) {
    JournalEntry e;
    if (seqs.remove(h.seq) && DecodeRecord(h.bytes, &e)) records.push_back(std::move(e.record));
  }
  return records;
}

bool RecordWriter::Flush(int timeoutMs) {
  Core& c = *core_;
  std::unique_lock lock(c.mutex);
  // Committed, and the journal emptied after them (unless it cannot be).
  const auto idle = [&] {
    return c.waiting.empty() && c.memory.empty() && !c.statusList &&
           (c.journalEnd == 0 || c.clearFailed || !started_);
  };
  if (!started_) return idle();
  const auto settled = [&] { return !c.starting && idle(); };
  return c.done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return settled() || c.running == 0;
  }) && settled();
}

bool RecordWriter::Discard(int timeoutMs) {
  Core& c = *core_;
  if (!started_) {
    std::vector<JournalEntry> none;
    c.DiscardAll(none);
    return true;
  }
  std::unique_lock lock(c.mutex);
  c.discard = true;
  c.wake.notify_all();
  return c.done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return !c.discard || c.running == 0;
  }) && !c.discard;
}

void RecordWriter::Stop(int timeoutMs) {
  if (!started_) return;
  Core& c = *core_;
  std::unique_lock lock(c.mutex);
  c.draining = true;
  c.wake.notify_all();
  if (!c.done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [&] { return c.running == 0; })) {
    // Still inside the database client (a frozen server): the journal holds the records,
    // and the threads end on their own or with the process.
    c.stopping = true;
    c.wake.notify_all();
    c.done.wait_for(lock, std::chrono::milliseconds(200), [&] { return c.running == 0; });
  }
  stuck_ = c.running > 0;
  started_ = false;
}

bool RecordWriter::Core::WriteRecord(WriterConnections& cons, const CycleRecord& record,
                                     WriterEvent* outcome, QStringList* notes) {
  QString error;
  QSqlDatabase* con = cons.YearFile(record.stamp.date().year(), true, &error, notes);
  if (!con) {
    outcome->kind = WriterEvent::WriteFailed;
    outcome->text = error;
    outcome->database = cons.YearFilePath();  // it could not be made or attached
    return false;
  }
  int rows = 0;
  bool refusedValues = false;
  if (WriteCycle(*con, record, &rows, &error, &refusedValues)) {
    cons.RefreshStatistics(record.stamp.date(), notes);
    outcome->kind = WriterEvent::Committed;
    outcome->rows = rows;
    return true;
  }
  outcome->kind = WriterEvent::WriteFailed;
  outcome->text = error;
  if (!refusedValues) return false;
  // Kept where a person can find it, and out of the way of the records after it.
  QString failure;
  if (!refused.Append(0, record, &failure)) {
    outcome->text += QStringLiteral("; ") + refused.path() + QStringLiteral(": ") + failure;
    return false;
  }
  outcome->kind = WriterEvent::Refused;
  outcome->database = refused.path();
  return true;
}

void RecordWriter::Core::DiscardAll(std::vector<JournalEntry>& chunk) {
  std::lock_guard file(fileMutex);
  QString failure;
  const bool cleared = journal.Clear(&failure);
  std::lock_guard lock(mutex);
  memory.clear();
  waiting.clear();
  chunk.clear();
  statusList.reset();
  error.clear();
  journalEnd = cursor = 0;
  discard = false;
  if (!cleared) {
    WriterEvent e;
    e.text = journal.path() + QStringLiteral(": ") + failure;
    Post(e);
  }
  done.notify_all();
}

void RecordWriter::Core::DatabaseLoop() {
  // Let go before the thread counts as ended: whoever waits for that may close the same
  // files next, and the engine must not see two detaches of one file at once.
  auto own = std::make_unique<WriterConnections>(install, makeYearFile);
  WriterConnections& cons = *own;
  std::vector<JournalEntry> chunk;  // read from the journal, not yet committed
  {
    // The reads of the current year get fresh index statistics once a run, off the window's
    // thread; a year the station has not recorded yet has nothing to look at.
    QStringList notes;
    QString ignored;
    if (cons.YearFile(today.year(), false, &ignored, &notes)) cons.RefreshStatistics(today, &notes);
    cons.Drop();
    std::lock_guard lock(mutex);
    for (const QString& note : notes) {
      WriterEvent e;
      e.text = note;
      Post(e);
    }
    starting = false;
    done.notify_all();
  }
  int failures = 0;
  enum class Job { Record, StatusList, ClearJournal, End };
  for (;;) {
    Job job = Job::End;
    {
      std::unique_lock lock(mutex);
      for (;;) {
        if (stopping) break;
        if (discard) {
          lock.unlock();
          DiscardAll(chunk);
          lock.lock();
          continue;
        }
        if (!chunk.empty() || cursor < journalEnd || !memory.empty()) {
          job = Job::Record;
          break;
        }
        if (statusList) {
          job = Job::StatusList;
          break;
        }
        if (journalEnd > 0 && !clearFailed) {
          job = Job::ClearJournal;
          break;
        }
        if (draining) break;
        done.notify_all();
        wake.wait(lock);
      }
    }
    if (job == Job::End) break;

    if (job == Job::ClearJournal) {
      // Appends take the file lock too, so nothing lands in the journal while it is emptied;
      // the submissions meanwhile only wait for the short looks at the state.
      std::lock_guard file(fileMutex);
      {
        std::lock_guard lock(mutex);
        if (cursor != journalEnd || !memory.empty() || !chunk.empty()) continue;
      }
      QString failure;
      const bool cleared = journal.Clear(&failure);
      std::lock_guard lock(mutex);
      if (cleared) {
        journalEnd = cursor = 0;
      } else {
        clearFailed = true;  // tried again after the next commit
        WriterEvent e;
        e.text = journal.path() + QStringLiteral(": ") + failure;
        Post(e);
      }
      continue;
    }

    WriterEvent outcome;
    QStringList notes;
    bool ok = false;
    if (job == Job::StatusList) {
      StatusList list;
      quint64 generation = 0;
      {
        std::lock_guard lock(mutex);
        list = *statusList;
        generation = statusGeneration;
      }
      QString failure;
      QSqlDatabase* sys = cons.System(&failure);
      ok = sys && InTransaction(
                      *sys, [&](QString* e) { return WriteStatusList(*sys, list, e); }, &failure);
      std::lock_guard lock(mutex);
      if (ok) {
        // A newer list that came meanwhile is still to be written.
        if (statusGeneration == generation) statusList.reset();
        outcome.kind = WriterEvent::StatusListSaved;
      } else {
        outcome.kind = WriterEvent::StatusListFailed;
        outcome.text = failure;
        outcome.database = install.SysDBFileName;
      }
    } else {
      if (chunk.empty() && [&] {
            std::lock_guard lock(mutex);
            return cursor < journalEnd;
          }()) {
        std::lock_guard file(fileMutex);
        qint64 next = cursor;
        QString failure;
        journal.Read(cursor, kJournalChunk, &chunk, &next, &failure);
        std::lock_guard lock(mutex);
        if (chunk.empty()) cursor = journalEnd;  // nothing readable there: never loop on it
      }
      JournalEntry entry;
      bool fromMemory = false;
      {
        std::lock_guard lock(mutex);
        if (!chunk.empty()) {
          entry = chunk.front();
        } else if (!memory.empty()) {
          fromMemory = DecodeRecord(memory.front().bytes, &entry);
          if (!fromMemory) memory.pop_front();
        }
      }
      if (chunk.empty() && !fromMemory) continue;
      ok = WriteRecord(cons, entry.record, &outcome, &notes);
      outcome.stamp = entry.record.stamp;
      std::lock_guard lock(mutex);
      if (ok) {
        if (fromMemory) {
          if (!memory.empty() && memory.front().seq == entry.seq) memory.pop_front();
        } else {
          cursor = entry.end;
          chunk.erase(chunk.begin());
        }
        Committed(entry.seq);
      }
    }

    std::unique_lock lock(mutex);
    for (const QString& note : notes) {
      WriterEvent e;
      e.text = note;
      Post(e);
    }
    if (ok) {
      failures = 0;
      error.clear();
      Post(outcome);
      done.notify_all();
      continue;
    }
    cons.Drop();
    ++failures;
    error = outcome.text.isEmpty() ? QStringLiteral("?") : outcome.text;
    outcome.pauseMs = Pause(pauses.firstMs, pauses.maxMs, failures);
    Post(outcome);
    // At the end the journal keeps what could not be written.
    if (draining) break;
    wake.wait_for(lock, std::chrono::milliseconds(outcome.pauseMs),
                  [&] { return stopping || discard || draining; });
  }
  own.reset();
  std::lock_guard lock(mutex);
  Ended();
}

void RecordWriter::Core::JournalLoop() {
  int failures = 0;
  for (;;) {
    Held held;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return stopping || draining || !memory.empty(); });
      if (stopping || memory.empty()) break;
      held = memory.front();
    }
    QString failure;
    bool ok = false;
    {
      std::lock_guard file(fileMutex);
      ok = journal.AppendEncoded(held.bytes, &failure);
      std::lock_guard lock(mutex);
      if (ok) {
        journalEnd = journal.Size();
        if (!memory.empty() && memory.front().seq == held.seq) memory.pop_front();
      }
    }
    std::unique_lock lock(mutex);
    if (ok) {
      if (!journalError.isEmpty()) {
        journalError.clear();
        WriterEvent e;
        e.kind = WriterEvent::JournalFailed;  // with no text: writable again
        Post(e);
      }
      failures = 0;
      wake.notify_all();
      continue;
    }
    ++failures;
    journalError = journal.path() + QStringLiteral(": ") + failure;
    WriterEvent e;
    e.kind = WriterEvent::JournalFailed;
    e.text = journalError;
    e.pauseMs = Pause(kJournalFirstPauseMs, kJournalMaxPauseMs, failures);
    Post(e);
    if (draining) break;
    wake.wait_for(lock, std::chrono::milliseconds(e.pauseMs), [&] { return stopping || draining; });
  }
  std::lock_guard lock(mutex);
  Ended();
}

}  // namespace qzm
