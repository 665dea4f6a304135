/*
 * Keeps records in one file as a chain of entries, a fixed header followed by a serialized
 * payload. Reading walks forward from a given byte and accepts an entry only once magic, length,
 * checksum and decoding agree; repair reuses that walk to find where the whole entries end. No
 * lock is taken and no file stays open between calls, so callers must keep an append, a read and a
 * clear from overlapping.
 */
#include "RecordJournal.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/DiskSync.h"

namespace qzm {

namespace {

constexpr quint32 kMagic = 0x515A4A31;    // "QZJ1"
constexpr int kHeaderBytes = 4 + 4 + 16;  // magic, payload length, MD5 of the payload
// 64 MiB. Read checks it before reading the payload, so a damaged length field cannot ask for a
// buffer of up to 4 GiB.
constexpr quint32 kMaxPayload = 64u << 20;

QByteArray Digest(const QByteArray& payload) {
  return QCryptographicHash::hash(payload, QCryptographicHash::Md5);
}

// Pins the byte layout, so a journal left by one build reads the same in another. Reader and
// writer must both pass through here: with DoublePrecision even a float takes 8 bytes.
QDataStream& Stream(QDataStream& s) {
  s.setVersion(QDataStream::Qt_6_0);
  s.setByteOrder(QDataStream::BigEndian);
  s.setFloatingPointPrecision(QDataStream::DoublePrecision);
  return s;
}

}  // namespace

// The payload has no version or field tags: order and widths here must match DecodeRecord exactly,
// and a change to either makes journals already on disk unreadable.
QByteArray EncodeRecord(quint64 seq, const CycleRecord& record) {
  QByteArray bytes;
  QDataStream s(&bytes, QIODevice::WriteOnly);
  Stream(s);
  // The stamp as the local date and time it names: the history knows no time zone.
  s << seq << static_cast<qint64>(record.stamp.date().toJulianDay())
    << static_cast<qint32>(record.stamp.time().msecsSinceStartOfDay()) << record.PlantKwhAll
    << static_cast<quint32>(record.rows.size());
  for (const HistoryRow& r : record.rows)
    s << r.InverterID.toLatin1() << r.InverterModel << r.InverterStatus
      << static_cast<qint64>(r.DcCurrent) << static_cast<qint64>(r.DcVoltage)
      << static_cast<qint64>(r.AcCurrent) << static_cast<qint64>(r.AcVoltage) << r.PowerFive
      << r.KwhFive << r.PowerTrack << r.PowerFiveStr.toLatin1() << r.Temperature;
  return bytes;
}

bool DecodeRecord(const QByteArray& bytes, JournalEntry* entry) {
  QDataStream s(bytes);
  Stream(s);
  qint64 day = 0;
  qint32 msecs = 0;
  quint32 count = 0;
  CycleRecord& record = entry->record;
  s >> entry->seq >> day >> msecs >> record.PlantKwhAll >> count;
  // The count is checked before rows are allocated for it.
  if (s.status() != QDataStream::Ok || count > kMaxInverters) return false;
  record.stamp = QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(msecs));
  record.rows.assign(count, {});
  for (HistoryRow& r : record.rows) {
    QByteArray id;
    QByteArray digits;
    qint64 dcA = 0, dcV = 0, acA = 0, acV = 0;
    s >> id >> r.InverterModel >> r.InverterStatus >> dcA >> dcV >> acA >> acV >> r.PowerFive >>
        r.KwhFive >> r.PowerTrack >> digits >> r.Temperature;
    r.InverterID = QString::fromLatin1(id);
    r.PowerFiveStr = QString::fromLatin1(digits);
    r.DcCurrent = dcA;
    r.DcVoltage = dcV;
    r.AcCurrent = acA;
    r.AcVoltage = acV;
  }
  // atEnd also rejects leftover bytes, so a payload with a longer layout fails instead of being
  // half understood.
  return s.status() == QDataStream::Ok && s.atEnd() && record.stamp.isValid();
}

bool RecordJournal::Read(qint64 offset, int max, std::vector<JournalEntry>* entries, qint64* next,
                         QString* error) const {
  entries->clear();
  *next = offset;
  QFile file(path_);
  // A missing file reads as an empty journal.
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
    if (error) *error = file.errorString();
    return false;
  }
  while (static_cast<int>(entries->size()) < max) {
    const QByteArray header = file.read(kHeaderBytes);
    if (header.size() < kHeaderBytes) break;
    QDataStream h(header);
    Stream(h);
    quint32 magic = 0;
    quint32 length = 0;
    h >> magic >> length;
    // A damaged entry ends the walk but is no error: the caller gets the entries before it, and
    // *next stays at its first byte. With payloads of 100 and 200 bytes, entries end at 124 and
    // 348; if the second is torn, *next is 124.
    if (magic != kMagic || length > kMaxPayload) break;
    const QByteArray payload = file.read(length);
    JournalEntry entry;
    if (payload.size() != static_cast<qsizetype>(length) || Digest(payload) != header.mid(8, 16) ||
        !DecodeRecord(payload, &entry))
      break;
    *next = entry.end = file.pos();
    entries->push_back(std::move(entry));
  }
  return true;
}

bool RecordJournal::Repair(qint64* dropped, QString* error) {
  *dropped = 0;
  qint64 end = 0;
  // Walks in batches of 64 to bound memory; an empty batch means `end` is past the last whole
  // entry.
  for (;;) {
    std::vector<JournalEntry> entries;
    qint64 next = end;
    if (!Read(end, 64, &entries, &next, error)) return false;
    end = next;
    if (entries.empty()) break;
  }
  const qint64 size = Size();
  if (size <= end) return true;
  QFile file(path_);
  if (!file.open(QIODevice::ReadWrite) || !file.resize(end) || !SyncToDisk(file, error)) {
    if (error && error->isEmpty()) *error = file.errorString();
    return false;
  }
  *dropped = size - end;
  return true;
}

bool RecordJournal::AppendEncoded(const QByteArray& payload, QString* error) {
  QByteArray entry;
  {
    QDataStream h(&entry, QIODevice::WriteOnly);
    Stream(h);
    h << kMagic << static_cast<quint32>(payload.size());
  }
  entry += Digest(payload);
  entry += payload;

  // Asked before opening, which creates the file.
  const bool existed = QFileInfo::exists(path_);
  QFile file(path_);
  // Unbuffered, so a full disk shows in the result of write and not in a later flush.
  if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
    if (error) *error = file.errorString();
    return false;
  }
  // The length to return to if the write or the sync fails.
  const qint64 before = file.size();
  QString failure;
  if (file.write(entry) != entry.size() || !SyncToDisk(file, &failure)) {
    if (failure.isEmpty()) failure = file.errorString();
    // Nothing half-written stays: the next append or start would stop reading there.
    file.resize(before);
    file.close();
    if (error) *error = failure;
    return false;
  }
  file.close();
  // A journal made just now must be found after a cut as well.
  if (!existed) SyncFolder(QFileInfo(path_).absolutePath(), nullptr);
  return true;
}

bool RecordJournal::Clear(QString* error) {
  QFile file(path_);
  if (!file.exists() || file.size() == 0) return true;
  if (!file.open(QIODevice::ReadWrite) || !file.resize(0) || !SyncToDisk(file, error)) {
    if (error && error->isEmpty()) *error = file.errorString();
    return false;
  }
  return true;
}

qint64 RecordJournal::Size() const {
  return QFileInfo(path_).size();
}

}  // namespace qzm
