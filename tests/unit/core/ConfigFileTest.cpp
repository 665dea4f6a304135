// The configuration file is read and changed line by line: the installer's comments and
// layout survive a change, unreadable lines are named, and the file is kept private.

#include "core/ConfigFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qzm {
namespace {

// A file that can't be opened reads as empty, so a missing file shows up as a failed comparison
// with the expected text.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On failure ASSERT_TRUE leaves only this void function and the caller goes on. The content is
// flushed when f closes at the end, before ConfigFile reads the path.
void Write(const QString& path, const QByteArray& content) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(content);
}

TEST(ConfigFile, ChangesOnlyItsOwnLineAndKeepsTheFilePrivate) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("qzmsys.cfg"));
  Write(path,
        "; written by the installer\n"
        "[System]\n"
        "SystemLanguage=1\n"
        "ServiceEmail = \"service@example.org\"\n"
        "\n"
        "# the unlock byte of our inverters\n"
        "[Link]\n"
        "UnlockByte=5A\n"
        "this line is garbage\n");
  ConfigFile cfg(path);
  EXPECT_EQ(cfg.Value(QStringLiteral("System/ServiceEmail")),
            QStringLiteral("service@example.org"));
  // Section and key are found despite the different letter case.
  EXPECT_EQ(cfg.Value(QStringLiteral("link/unlockbyte")), QStringLiteral("5A"));
  EXPECT_FALSE(cfg.Value(QStringLiteral("Database/Password")).has_value());
  ASSERT_EQ(cfg.Problems().size(), 1);
  // Lines count from 1 with comments and blank lines included, which puts the garbage at 9.
  EXPECT_TRUE(cfg.Problems()[0].contains(QStringLiteral("line 9")));

  cfg.Set(QStringLiteral("System/SystemLanguage"), QStringLiteral("2"));
  // A new key goes to the end of its existing section, here below the unreadable line; a new
  // section follows at the end of the file after a blank line.
  cfg.Set(QStringLiteral("Link/DiscoveryAddress"), QStringLiteral("192.168.1.255"));
  cfg.Set(QStringLiteral("Database/Password"), QStringLiteral("secret"));
  ASSERT_TRUE(cfg.Save());
  EXPECT_EQ(Read(path),
            "; written by the installer\n"
            "[System]\n"
            "SystemLanguage=2\n"
            "ServiceEmail = \"service@example.org\"\n"
            "\n"
            "# the unlock byte of our inverters\n"
            "[Link]\n"
            "UnlockByte=5A\n"
            "this line is garbage\n"
            "DiscoveryAddress=192.168.1.255\n"
            "\n"
            "[Database]\n"
            "Password=secret\n");
  // Write sets no permissions of its own, so group and others lose read access only through
  // ConfigFile.
  EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

  // A new file is private from the start.
  const QString fresh = dir.filePath(QStringLiteral("new.cfg"));
  // Nothing exists at this path yet: a missing file is a valid, empty start, and Save creates it.
  ConfigFile created(fresh);
  created.Set(QStringLiteral("Database/Password"), QStringLiteral("secret"));
  ASSERT_TRUE(created.Save());
  EXPECT_EQ(QFileInfo(fresh).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

}  // namespace
}  // namespace qzm
