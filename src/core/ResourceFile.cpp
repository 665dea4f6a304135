/*
 * Checks a binary Qt resource file by walking its directory tree, and registers it only after that
 * check has passed. RegisterResourceFile reads the bytes, hands them to IsSoundResourceData and
 * then gives Qt the path. Be32 and Be16 read big-endian numbers without a bounds check of their
 * own, so each read has to follow a test that the bytes exist.
 */
#include "ResourceFile.h"

#include <QFile>
#include <QResource>

#include <vector>

namespace qzm {

namespace {

constexpr quint16 kDirectory = 0x02;

quint32 Be32(const QByteArray& d, qsizetype at) {
  const auto* p = reinterpret_cast<const uchar*>(d.constData()) + at;
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint16 Be16(const QByteArray& d, qsizetype at) {
  const auto* p = reinterpret_cast<const uchar*>(d.constData()) + at;
  return quint16((p[0] << 8) | p[1]);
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
  // The fields read below take 14 bytes; from version 2 on a node is 8 bytes longer.
  const qsizetype nodeSize = version >= 2 ? 22 : 14;
  const qsizetype nodes = (size - tree) / nodeSize;

  // Every node reachable from the root, each visited once.
  std::vector<bool> seen(static_cast<std::size_t>(nodes), false);
  std::vector<qsizetype> todo{0};
  while (!todo.empty()) {
    const qsizetype node = todo.back();
    todo.pop_back();
    if (node < 0 || node >= nodes) return Fail(reason, "damaged directory");
    // Without this, a directory that lists itself or an ancestor as a child would keep the loop
    // running forever.
    if (seen[static_cast<std::size_t>(node)]) continue;
    seen[static_cast<std::size_t>(node)] = true;
    const qsizetype at = tree + node * nodeSize;
    if (at + nodeSize > size) return Fail(reason, "damaged directory");
    const qsizetype name = names + qsizetype(Be32(d, at));
    // A name is a 16-bit length, 4 more bytes, then 2 bytes per character, so length 5 needs 16
    // bytes. The first half of the test must come first, as it lets Be16 read the length.
    if (name + 6 > size || name + 6 + 2 * qsizetype(Be16(d, name)) > size)
      return Fail(reason, "damaged names");
    if (Be16(d, at + 4) & kDirectory) {
      const qsizetype count = Be32(d, at + 6), first = Be32(d, at + 10);
      if (count > nodes || first + count > nodes) return Fail(reason, "damaged directory");
      for (qsizetype child = first; child < first + count; ++child) todo.push_back(child);
    } else {
      const qsizetype block = data + qsizetype(Be32(d, at + 10));
      if (block + 4 > size || block + 4 + qsizetype(Be32(d, block)) > size)
        return Fail(reason, "damaged data");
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
