/*
 * Packs a single stream into an OLE compound file of 512-byte sectors. Sizes are computed first,
 * because the header and the directory refer to sectors by number. The parts are then joined in
 * the order those numbers assume: header, stream, directory, allocation table. The header lies
 * outside the numbering, so sector n starts at byte (n + 1) * 512.
 */
#include "CompoundFile.h"

#include <QtEndian>

namespace qzm {

namespace {

constexpr int kSector = 512;
constexpr int kMiniStreamCutoff = 4096;
constexpr int kHeaderFatSlots = 109;
constexpr int kEntriesPerFatSector = kSector / 4;
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kNoStream = 0xFFFFFFFF;

void put16(QByteArray& b, int at, quint16 v) {
  qToLittleEndian(v, b.data() + at);
}
void put32(QByteArray& b, int at, quint32 v) {
  qToLittleEndian(v, b.data() + at);
}

// One 128-byte directory entry.
QByteArray DirectoryEntry(const QString& name, quint8 type, quint32 child, quint32 start,
                          quint32 size) {
  // Type 0 leaves the name area zero and marks an unused entry.
  QByteArray e(128, '\0');
  if (type != 0) {
    const QString n = name.left(31);
    for (int i = 0; i < n.size(); ++i) put16(e, 2 * i, n.at(i).unicode());
    put16(e, 64, static_cast<quint16>(2 * (n.size() + 1)));  // with the terminating zero
    e[66] = static_cast<char>(type);
    e[67] = 1;  // black
  }
  put32(e, 68, kNoStream);  // left sibling
  put32(e, 72, kNoStream);  // right sibling
  put32(e, 76, child);
  put32(e, 116, start);
  put32(e, 120, size);
  return e;
}

}  // namespace

QByteArray CompoundFile(const QString& streamName, QByteArray stream) {
  // Streams below the cutoff would belong in the mini stream, which is not built here. Padding to
  // 4096 avoids that, and the directory then records the padded size.
  if (stream.size() < kMiniStreamCutoff) stream.append(kMiniStreamCutoff - stream.size(), '\0');
  const int streamSectors = (stream.size() + kSector - 1) / kSector;
  const int dirSectors = 1;
  // The allocation table covers itself too.
  int fatSectors = 1;
  while (fatSectors * kEntriesPerFatSector < streamSectors + dirSectors + fatSectors) ++fatSectors;
  // The loop above settles the table size: 200 stream sectors need 202 entries with one table
  // sector, more than 128, so two are used. The header can list 109 table sectors, and a longer
  // stream yields an empty result.
  if (fatSectors > kHeaderFatSlots) return {};

  // Sectors: the stream, then the directory, then the allocation table.
  const quint32 dirStart = static_cast<quint32>(streamSectors);
  const quint32 fatStart = dirStart + dirSectors;

  QByteArray header(kSector, '\0');
  static const unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int i = 0; i < 8; ++i) header[i] = static_cast<char>(kSignature[i]);
  put16(header, 24, 0x003E);  // minor version
  put16(header, 26, 0x0003);  // major version 3: 512-byte sectors
  put16(header, 28, 0xFFFE);  // little-endian
  put16(header, 30, 9);       // sector size 2^9
  put16(header, 32, 6);       // mini sector size 2^6
  put32(header, 44, static_cast<quint32>(fatSectors));
  put32(header, 48, dirStart);
  put32(header, 56, kMiniStreamCutoff);
  put32(header, 60, kEndOfChain);  // no mini allocation table
  put32(header, 68, kEndOfChain);  // no extra index sectors
  for (int i = 0; i < kHeaderFatSlots; ++i)
    put32(header, 76 + 4 * i, i < fatSectors ? fatStart + i : kFreeSect);

  // Filled with 0xFF, so entries past the last used sector read as free.
  QByteArray fat(fatSectors * kSector, '\xFF');
  int slot = 0;
  // Each entry names the next sector of the stream: three sectors give 1, 2, end of chain.
  for (int i = 0; i < streamSectors; ++i, ++slot)
    put32(fat, 4 * slot, i + 1 < streamSectors ? static_cast<quint32>(slot + 1) : kEndOfChain);
  put32(fat, 4 * slot++, kEndOfChain);  // the one directory sector
  for (int i = 0; i < fatSectors; ++i) put32(fat, 4 * slot++, kFatSect);

  QByteArray dir;
  // Child 1 is the index of the stream's entry. Two unused entries follow, since four of 128 bytes
  // fill the one directory sector.
  dir += DirectoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
  dir += DirectoryEntry(streamName, 2, kNoStream, 0, static_cast<quint32>(stream.size()));
  dir += DirectoryEntry(QString(), 0, kNoStream, 0, 0);
  dir += DirectoryEntry(QString(), 0, kNoStream, 0, 0);

  // Padded only after the directory took the size, so the entry keeps the length without this
  // sector filling.
  stream.append(streamSectors * kSector - stream.size(), '\0');
  QByteArray file;
  file.reserve(header.size() + stream.size() + dir.size() + fat.size());
  file += header;
  file += stream;
  file += dir;
  file += fat;
  return file;
}

}  // namespace qzm
