#include "ResourceFile.h"

#include <QFile>
#include <QResource>

#include <vector>

namespace qzm {

namespace {

constexpr quint16 kCompressed = 0x01;  // zlib, after a 4-byte size
constexpr quint16 kDirectory = 0x02;
constexpr quint16 kCompressedZstd = 0x04;  // one zstd frame
// No picture of the station unpacks to more; an entry that claims more is damaged (and would
// have the resource system allocate it).
constexpr quint64 kMaxEntryBytes = 64u << 20;
// Nor can packed bytes unpack to more than this many times their number: zlib's best is about
// 1032 to 1, zstd's a run of one byte, a few bytes for a block of 128 KiB.
constexpr quint64 kMostUnpackedPerZlibByte = 1032;
constexpr quint64 kMostUnpackedPerZstdByte = 32768;

quint32 Be32(const QByteArray& d, qsizetype at) {
  const auto* p = reinterpret_cast<const uchar*>(d.constData()) + at;
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint16 Be16(const QByteArray& d, qsizetype at) {
  const auto* p = reinterpret_cast<const uchar*>(d.constData()) + at;
  return quint16((p[0] << 8) | p[1]);
}

// What a zstd frame says it unpacks to; 0 when it does not say (or is no frame).
quint64 ZstdContentSize(const QByteArray& d, qsizetype at, qsizetype end) {
  if (at + 5 > end || Be32(d, at) != 0x28B52FFDu) return 0;  // the magic, little-endian
  const auto byte = [&](qsizetype i) { return quint64(static_cast<uchar>(d[i])); };
  const quint64 descriptor = byte(at + 4);
  const int fcsFlag = int(descriptor >> 6);
  const bool singleSegment = descriptor & 0x20;
  static constexpr int kDictionaryBytes[4] = {0, 1, 2, 4};
  static constexpr int kSizeBytes[4] = {0, 2, 4, 8};
  const int sizeBytes = fcsFlag == 0 ? (singleSegment ? 1 : 0) : kSizeBytes[fcsFlag];
  if (sizeBytes == 0) return 0;
  const qsizetype field = at + 5 + (singleSegment ? 0 : 1) + kDictionaryBytes[descriptor & 0x03];
  if (field + sizeBytes > end) return 0;
  quint64 value = 0;
  for (int i = sizeBytes - 1; i >= 0; --i) value = (value << 8) | byte(field + i);
  return sizeBytes == 2 ? value + 256 : value;
}

// A name the resource system can walk: not empty, not "." or "..", no '/' (such a folder
// would list as its own parent, and a walk of the files would never end).
bool IsWalkableName(const QByteArray& d, qsizetype name) {
  const qsizetype length = Be16(d, name);
  const auto unit = [&](qsizetype i) { return Be16(d, name + 6 + 2 * i); };
  if (length == 0) return false;
  for (qsizetype i = 0; i < length; ++i)
    if (unit(i) == u'/') return false;
  const bool dots = unit(0) == u'.' && (length == 1 || (length == 2 && unit(1) == u'.'));
  return !dots;
}

bool Fail(QString* reason, const char* text) {
  if (reason) *reason = QString::fromLatin1(text);
  return false;
}

}  // namespace

bool IsSoundResourceData(const QByteArray& d, QString* reason) {
  const qsizetype size = d.size();
  if (size < 20 || !d.startsWith("qres")) return Fail(reason, "not a resource file");
  const quint32 version = Be32(d, 4);
  if (version < 1 || version > 3) return Fail(reason, "unknown resource file version");
  const qsizetype tree = Be32(d, 8), data = Be32(d, 12), names = Be32(d, 16);
  if (tree >= size || data >= size || names >= size) return Fail(reason, "damaged header");
  const qsizetype nodeSize = version >= 2 ? 22 : 14;
  const qsizetype nodes = (size - tree) / nodeSize;

  // The root is the top folder; a file there leaves the resource system without a tree.
  if (nodes < 1 || tree + nodeSize > size || !(Be16(d, tree + 4) & kDirectory))
    return Fail(reason, "damaged directory");

  // Every node reachable from the root, each reached once: a tree, which a walk can finish.
  std::vector<bool> seen(static_cast<std::size_t>(nodes), false);
  std::vector<qsizetype> todo{0};
  while (!todo.empty()) {
    const qsizetype node = todo.back();
    todo.pop_back();
    if (node < 0 || node >= nodes) return Fail(reason, "damaged directory");
    if (seen[static_cast<std::size_t>(node)]) return Fail(reason, "damaged directory");
    seen[static_cast<std::size_t>(node)] = true;
    const qsizetype at = tree + node * nodeSize;
    if (at + nodeSize > size) return Fail(reason, "damaged directory");
    const qsizetype name = names + qsizetype(Be32(d, at));
    if (name + 6 > size || name + 6 + 2 * qsizetype(Be16(d, name)) > size)
      return Fail(reason, "damaged names");
    if (node != 0 && !IsWalkableName(d, name)) return Fail(reason, "damaged names");
    if (Be16(d, at + 4) & kDirectory) {
      const qsizetype count = Be32(d, at + 6), first = Be32(d, at + 10);
      if (count > nodes || first + count > nodes) return Fail(reason, "damaged directory");
      for (qsizetype child = first; child < first + count; ++child) todo.push_back(child);
    } else {
      const quint16 flags = Be16(d, at + 4);
      const qsizetype block = data + qsizetype(Be32(d, at + 10));
      if (block + 4 > size || block + 4 + qsizetype(Be32(d, block)) > size)
        return Fail(reason, "damaged data");
      const qsizetype end = block + 4 + qsizetype(Be32(d, block));
      // What a packed entry says it unpacks to is what the resource system allocates.
      const quint64 packed = quint64(end - block - 4);
      if (flags & kCompressed) {
        const quint64 unpacked = block + 8 > end ? 0 : Be32(d, block + 4);
        if (block + 8 > end || unpacked > kMaxEntryBytes ||
            unpacked > kMostUnpackedPerZlibByte * packed)
          return Fail(reason, "an entry claims more than it can hold");
      } else if (flags & kCompressedZstd) {
        const quint64 unpacked = ZstdContentSize(d, block + 4, end);
        if (unpacked == 0 || unpacked > kMaxEntryBytes ||
            unpacked > kMostUnpackedPerZstdByte * packed)
          return Fail(reason, "an entry claims more than it can hold");
      }
    }
  }
  return true;
}

bool RegisterResourceFile(const QString& path, QString* error) {
  QFile file(path);
  // Leaves *error untouched, which is how a caller can tell a missing file from a bad one.
  if (!file.exists()) return false;
  QString reason;
  if (!file.open(QIODevice::ReadOnly)) {
    reason = file.errorString();
  } else if (IsSoundResourceData(file.readAll(), &reason) && QResource::registerResource(path)) {
    return true;
  } else if (reason.isEmpty()) {
    // The check passed but Qt refused the file, so no reason has been set yet.
    reason = QStringLiteral("not a resource file");
  }
  if (error) *error = QStringLiteral("The resource file %1 cannot be read: %2").arg(path, reason);
  return false;
}

}  // namespace qzm
