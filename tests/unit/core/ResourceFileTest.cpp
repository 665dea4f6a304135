// The installation's resource file is checked before it is registered: a damaged file is
// refused with a message naming it, and whatever is accepted can be read without a crash.

#include "core/ResourceFile.h"

#include <QFile>
#include <QResource>
#include <QTemporaryDir>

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

}  // namespace
}  // namespace qzm
