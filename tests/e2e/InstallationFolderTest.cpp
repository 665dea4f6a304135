// The real station on a folder it cannot work in (missing, read-only, another user's): it says
// what is wrong with the folder and ends with exit code 2, never taking it for an installation
// another station holds (3), and makes nothing there.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

#include "ToolRun.h"

namespace qzm::test {
namespace {

struct FolderCase {
  const char* name;
  // Makes the folder's fault; false (with a reason) when it cannot be made here.
  std::function<bool(const QString& home, QString* why)> damage;
  bool asOther;  // the station runs as a user other than the test's (when the test is root)
  const char* says;
};
void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << c.name;
}

bool MakeInstallation(const QString& home, QString* why) {
  const ToolRun mk = RunTool(QStringLiteral(MKINSTALL_PATH), {home});
  if (mk.exitCode != 0) *why = mk.err;
  return mk.exitCode == 0;
}

// Read-only for the user the station runs as: its own folder without write permission. Root
// writes anywhere, so then the folder is the other user's.
bool ReadOnly(const QString& home, QString* why) {
  if (!MakeInstallation(home, why)) return false;
  if (CanRunAsOther() && ::chown(QFile::encodeName(home).constData(), kOtherUid, kOtherUid) != 0) {
    *why = QStringLiteral("chown failed");
    return false;
  }
  return ::chmod(QFile::encodeName(home).constData(), 0555) == 0;
}

// Another user's installation, readable by everybody.
bool Foreign(const QString& home, QString* why) {
  if (!CanRunAsOther()) {
    *why = QStringLiteral("only root can run the station as another user");
    return false;
  }
  return MakeInstallation(home, why) && ::chmod(QFile::encodeName(home).constData(), 0755) == 0;
}

class InstallationFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(InstallationFolder, IsNamedAndEndsWithCode2) {
  const FolderCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The other user reaches the folders of the run (temporary files, the engine's locks).
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
  const QString tmp = dir.filePath(QStringLiteral("tmp"));
  ASSERT_TRUE(QDir().mkpath(tmp));
  ASSERT_TRUE(QFile::setPermissions(tmp, QFileDevice::Permissions(0x7777)));
  const QString home = dir.filePath(QStringLiteral("home"));
  QString why;
  if (c.damage && !c.damage(home, &why)) GTEST_SKIP() << why.toStdString();
  const QStringList before = QDir(home).entryList(QDir::AllEntries | QDir::Hidden);

  QProcessEnvironment env;
  env.insert(QStringLiteral("TMPDIR"), tmp);
  env.insert(QStringLiteral("FIREBIRD_LOCK"), tmp);
  const ToolRun station = RunTool(QStringLiteral(QZMSTATION_PATH),
                                  {QStringLiteral("--headless"), QStringLiteral("--home"), home},
                                  env, c.asOther && CanRunAsOther(), 60000);
  ASSERT_TRUE(station.finished) << "still running on " << c.name;
  EXPECT_EQ(station.exitCode, 2) << station.said().toStdString();
  EXPECT_TRUE(station.err.contains(QLatin1String(c.says))) << station.said().toStdString();
  EXPECT_TRUE(station.err.contains(home)) << "the folder is named";
  EXPECT_FALSE(station.said().contains(QStringLiteral("already running")));
  EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden), before) << "nothing made";
  EXPECT_EQ(QFile::exists(home), c.damage != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, InstallationFolder,
    ::testing::Values(FolderCase{"Missing", nullptr, false, "does not exist"},
                      FolderCase{"ReadOnly", ReadOnly, true, "is not readable and writable"},
                      FolderCase{"AnotherUsers", Foreign, true, "is not readable and writable"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qzm::test
