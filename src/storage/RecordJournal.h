#pragma once
// The journal of cycle records not yet in the year files: a file of the installation that a
// record is appended to, and forced onto the disk, before it is written to a database. It
// is emptied once everything in it is committed; whatever a cut, a dead server or a full disk
// left in it is written at the next start. Each entry carries its length and a checksum, so a
// cut in the middle of an append loses only that entry, which was never reported as kept.

#include <QByteArray>
#include <QString>

#include <vector>

#include "core/CycleRecord.h"

namespace qzm {

struct JournalEntry {
  quint64 seq = 0;  // the writer's number of the record, rising from run to run
  CycleRecord record;
  qint64 end = 0;  // where the next entry of the file begins
};

QByteArray EncodeRecord(quint64 seq, const CycleRecord& record);
bool DecodeRecord(const QByteArray& bytes, JournalEntry* entry);

class RecordJournal {
 public:
  explicit RecordJournal(QString path) : path_(std::move(path)) {}
  const QString& path() const { return path_; }

  // Up to `max` whole entries from byte `offset` on; *next is where the next one begins.
  // Reading stops at the end of the file or at a torn or damaged entry.
  bool Read(qint64 offset, int max, std::vector<JournalEntry>* entries, qint64* next,
            QString* error) const;
  // Cuts off what follows the last whole entry (a cut during an append); *dropped bytes.
  bool Repair(qint64* dropped, QString* error);
  // Appends one entry and forces it onto the disk. On failure the file is cut back to what
  // it held before, so a full disk never leaves a torn entry behind.
  bool Append(quint64 seq, const CycleRecord& record, QString* error) {
    return AppendEncoded(EncodeRecord(seq, record), error);
  }
  // The same with the record already encoded (EncodeRecord).
  bool AppendEncoded(const QByteArray& payload, QString* error);
  // Empties the journal (everything in it is committed).
  bool Clear(QString* error);
  qint64 Size() const;

 private:
  QString path_;
};

}  // namespace qzm
