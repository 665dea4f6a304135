// An installation's copy of the resource file follows the installed file across upgrades while
// nobody changed it, and is kept (with a message naming it) once somebody did.

#include "core/ResourceCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>

namespace qzm {
namespace {

// Gives each test its own temporary folder, with share holding the installed file and home the
// copy. Tests write either file, call Refresh and look at the result, the copy and the message.
class ResourceCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("share")));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("home")));
  }
  // The ASSERT only leaves this helper; the calling test goes on after a failed open. The file is
  // closed when f goes out of scope, so a following read sees all the data.
  static void Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
  }
  // A missing or unreadable file gives nullopt, which keeps it apart from an empty one.
  static std::optional<QByteArray> Read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
  }
  ResourceRefresh Refresh() { return RefreshResourceCopy(copy_, packaged_, &message_); }

  // Has to stay declared before the two paths, whose initialisers call it; members are initialised
  // in declaration order.
  QTemporaryDir dir_;
  const QString packaged_ = dir_.filePath(QStringLiteral("share/QZMRes.rcc"));
  const QString copy_ = dir_.filePath(QStringLiteral("home/QZMRes.rcc"));
  QString message_;
};

TEST_F(ResourceCopy, AnUnchangedCopyFollowsEveryUpgrade) {
  Write(packaged_, "version 1");
  // Made with CopyResourceFile and not with Write, because a later refresh relies on the record
  // left beside the copy.
  ASSERT_TRUE(CopyResourceFile(packaged_, copy_, nullptr));
  EXPECT_EQ(Refresh(), ResourceRefresh::Unchanged);
  // Two upgrades in a row show that a refresh also renews the record. With the record of version 1
  // still in place, the copy of version 2 would look changed and be kept.
  for (const QByteArray& next : {QByteArray("version 2"), QByteArray("version 3, longer")}) {
    Write(packaged_, next);
    EXPECT_EQ(Refresh(), ResourceRefresh::Refreshed);
    EXPECT_EQ(Read(copy_), next);
    EXPECT_TRUE(message_.contains(copy_)) << message_.toStdString();
    EXPECT_EQ(Refresh(), ResourceRefresh::Unchanged);
  }
}

TEST_F(ResourceCopy, ACopyChangedHereIsKeptThroughUpgrades) {
  Write(packaged_, "version 1");
  ASSERT_TRUE(CopyResourceFile(packaged_, copy_, nullptr));
  // Changes the copy but not its record, which is how a local change is noticed.
  Write(copy_, "the plant's own pictures");
  // The first pass leaves the installed file as it was, so a changed copy is reported as kept even
  // without an upgrade.
  for (const char* next : {"version 1", "version 2"}) {
    Write(packaged_, next);
    EXPECT_EQ(Refresh(), ResourceRefresh::Kept) << next;
    EXPECT_EQ(Read(copy_), QByteArray("the plant's own pictures"));
    EXPECT_TRUE(message_.contains(copy_) && message_.contains(packaged_)) << message_.toStdString();
  }
}

// Installations made before the checksum was recorded beside the copy.
TEST_F(ResourceCopy, ACopyWithoutRecordIsKnownOnlyWhileItIsTheInstalledFile) {
  Write(packaged_, "version 1");
  Write(copy_, "version 1");
  // Nothing is copied, but since both files are equal the copy now gets its record. The upgrade
  // below depends on this call.
  EXPECT_EQ(Refresh(), ResourceRefresh::Unchanged);
  Write(packaged_, "version 2");
  EXPECT_EQ(Refresh(), ResourceRefresh::Refreshed) << "the copy was recognised above";
  EXPECT_EQ(Read(copy_), QByteArray("version 2"));

  // Unrecorded and different: whether it was changed here cannot be told, so it stays.
  ASSERT_TRUE(QFile::remove(ResourceRecordOf(copy_)));
  Write(packaged_, "version 3");
  EXPECT_EQ(Refresh(), ResourceRefresh::Kept);
  EXPECT_EQ(Read(copy_), QByteArray("version 2"));
}

TEST_F(ResourceCopy, NothingIsMadeWithoutBothFiles) {
  Write(packaged_, "version 1");
  // A missing copy is no error and is not created.
  EXPECT_EQ(Refresh(), ResourceRefresh::Unchanged);
  EXPECT_FALSE(QFile::exists(copy_)) << "a copy removed here stays removed";

  ASSERT_TRUE(CopyResourceFile(packaged_, copy_, nullptr));
  ASSERT_TRUE(QFile::remove(packaged_));
  // Without an installed file there is nothing to compare with, so the copy is left as it is.
  EXPECT_EQ(Refresh(), ResourceRefresh::Unchanged);
  EXPECT_EQ(Read(copy_), QByteArray("version 1"));
}

TEST_F(ResourceCopy, AFolderThatCannotBeWrittenKeepsTheCopy) {
  // File permissions do not stop root, so the refresh would succeed there.
  if (geteuid() == 0) GTEST_SKIP() << "root writes every folder";
  Write(packaged_, "version 1");
  ASSERT_TRUE(CopyResourceFile(packaged_, copy_, nullptr));
  Write(packaged_, "version 2");
  const QString home = dir_.filePath(QStringLiteral("home"));
  // Without the write permission no file can be created, renamed or removed in the folder, though
  // those in it can still be read.
  ASSERT_TRUE(QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner));
  EXPECT_EQ(Refresh(), ResourceRefresh::Failed);
  // Given back before the remaining checks, and needed for the temporary folder to be deleted at
  // the end.
  QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(Read(copy_), QByteArray("version 1"));
  EXPECT_TRUE(message_.contains(home)) << message_.toStdString();
  // The folder is writable again, so this failure comes from the missing source file.
  EXPECT_FALSE(CopyResourceFile(dir_.filePath(QStringLiteral("none")), copy_, nullptr));
}

}  // namespace
}  // namespace qzm
