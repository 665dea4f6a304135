// The installation's resource file is checked before it is registered: a damaged file is
// refused with a message naming it, and whatever is accepted can be read without a crash.

#include "core/ResourceFile.h"

#include <QFile>
#include <QResource>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace qzm {
namespace {

QByteArray Pristine() {
  QFile f(QStringLiteral(QZM_RES_FILE));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << QZM_RES_FILE;
  return f.readAll();
}

TEST(ResourceFile, DamagedFilesAreRefusedAndNothingAcceptedCrashes) {
  const QByteArray good = Pristine();
  ASSERT_TRUE(IsSoundResourceData(good, nullptr));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("QZMRes.rcc"));
  const auto write = [&](const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };

  struct Case {
    const char* name;
    QByteArray bytes;
  };
  std::vector<Case> cases = {{"empty", {}},
                             {"text", "[Settings]\nname=value\n"},
                             {"header only", good.left(24)},
                             {"half", good.left(good.size() / 2)}};
  // Random bytes over the directory and the names (kept at the end of the file), where every
  // offset the resource system follows is written.
  std::mt19937 rng(20261215);
  const qsizetype tail = good.size() - 256;
  for (int n = 0; n < 40; ++n) {
    QByteArray bytes = good;
    const qsizetype at = std::uniform_int_distribution<qsizetype>(tail, bytes.size() - 8)(rng);
    for (qsizetype i = at; i < std::min<qsizetype>(bytes.size(), at + 32); ++i)
      bytes[i] = static_cast<char>(rng());
    cases.push_back({"random bytes in the directory", bytes});
  }
  int refused = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.bytes);
    QString error;
    if (!RegisterResourceFile(path, &error)) {
      ++refused;
      EXPECT_TRUE(error.contains(path)) << error.toStdString();
      continue;
    }
    for (const char* picture :
         {":/PNG/splash", ":/PNG/splash_n", ":/PNG/mymicon", ":/PNG/okicon"}) {
      QFile f(QString::fromLatin1(picture));
      if (f.open(QIODevice::ReadOnly)) f.readAll();
    }
    QResource::unregisterResource(path);
  }
  EXPECT_GE(refused, 4 + 20);

  // A missing file is no error: the windows show no pictures.
  QString error;
  EXPECT_FALSE(RegisterResourceFile(dir.filePath(QStringLiteral("none.rcc")), &error));
  EXPECT_TRUE(error.isEmpty());
}

quint32 Be32(const QByteArray& d, qsizetype at) {
  return qFromBigEndian<quint32>(d.constData() + at);
}

// The first file entry of the directory: where its flags and its data are.
struct Entry {
  qsizetype flags, data;
};
Entry FirstFile(const QByteArray& d) {
  const qsizetype tree = Be32(d, 8), data = Be32(d, 12);
  for (qsizetype at = tree; at + 22 <= d.size(); at += 22)
    if (!(qFromBigEndian<quint16>(d.constData() + at + 4) & 0x02))
      return {at + 4, data + Be32(d, at + 10)};
  ADD_FAILURE() << "no file entry";
  return {0, 0};
}

// The first folder below the root: where its name and its children are.
struct Folder {
  qsizetype name, children;
};
Folder FirstFolder(const QByteArray& d) {
  const qsizetype tree = Be32(d, 8), names = Be32(d, 16);
  for (qsizetype at = tree + 22; at + 22 <= d.size(); at += 22)
    if (qFromBigEndian<quint16>(d.constData() + at + 4) & 0x02)
      return {names + Be32(d, at), at + 6};
  ADD_FAILURE() << "no folder below the root";
  return {0, 0};
}

// Files made to crash or hang the resource system: a root that is a file, folders a walk of
// the files never leaves, and packed entries that claim more than any picture of the station
// or than their bytes can unpack to (which the resource system would allocate).
TEST(ResourceFile, CraftedFilesAreRefusedByName) {
  const QByteArray good = Pristine();
  const Entry entry = FirstFile(good);
  const Folder folder = FirstFolder(good);
  QByteArray nameless = good;  // lists as its own parent
  qToBigEndian<quint16>(0, nameless.data() + folder.name);
  QByteArray looped = good;  // its children are the root's
  qToBigEndian<quint32>(1, looped.data() + folder.children);
  qToBigEndian<quint32>(0, looped.data() + folder.children + 4);
  QByteArray beyondItsBytes(4, '\0');
  qToBigEndian<quint32>(Be32(good, entry.data) * 1032 + 1, beyondItsBytes.data());
  ASSERT_LT(Be32(beyondItsBytes, 0), 64u << 20);
  const auto packed = [&](quint16 flags, const QByteArray& head) {
    QByteArray bytes = good;
    qToBigEndian<quint16>(flags, bytes.data() + entry.flags);
    bytes.replace(entry.data + 4, head.size(), head);
    return bytes;
  };
  QByteArray zstd = QByteArray::fromHex(
      "28b52ffd"
      "c0"
      "00");                                        // sizes in 8 bytes
  zstd += QByteArray::fromHex("f0ffffffffffff7f");  // 0x7FFFFFFFFFFFFFF0
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"a root that is a file",
       QByteArray::fromHex("7172657300000002000000140000002a0000002e0000000000007fffffff000000"
                           "00000000000000000000000000000000000000")},
      {"a zstd entry of 0x7FFFFFFFFFFFFFF0 bytes", packed(0x04, zstd)},
      {"a zlib entry of 4.2 GB", packed(0x01, QByteArray::fromHex("fffffff0"))},
      {"a zlib entry claiming more than its bytes can unpack to", packed(0x01, beyondItsBytes)},
      {"a folder without a name", nameless},
      {"a folder that holds the root", looped},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("QZMRes.rcc"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    f.close();
    QString error;
    EXPECT_FALSE(RegisterResourceFile(path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
  }
}

}  // namespace
}  // namespace qzm
