// Year files on a real Firebird server: one that a cut-off making left incomplete and empty is
// dropped and made again; a full disk at the making names the server's own error of the
// CREATE, and the file the server leaves behind is named with what to do.

#include <QDir>
#include <QFile>

#include "ServerStation.h"
#include "storage/DatabaseLocation.h"
#include "storage/YearFileMaker.h"
#include "storage/YearFileSchema.h"
#include "support/DatabaseProbe.h"
#include "support/FullDisk.h"

namespace qzm::test {
namespace {

const char* const kTables =
    "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1";

const std::vector<QVariantList> kAllTables = {
    {"DAYENERGY"}, {"DETAILHISTORY"}, {"MIDAYENERGY"}, {"MIMONTHENERGY"}, {"TOTALPOWER"}};

class ServerYearFiles : public ServerStation {
 protected:
  // The file's name for FirebirdServer (relative to its data folder).
  QString OnServer(const QString& file) const {
    return QDir(Server().DataDir()).relativeFilePath(QDir(folder_).filePath(file));
  }
};

TEST_F(ServerYearFiles, AnIncompleteEmptyFileIsDroppedAndMadeAgainOneWithHistoryIsKept) {
  PrepareServer();
  const Installation install = ReadInstallation(home_.path());
  QString error;
  // Cut off after the schema's first statement: it attaches, lacks tables and holds nothing.
  ASSERT_TRUE(Server().CreateDatabase(OnServer("2027.fdb"), &error)) << error.toStdString();
  ASSERT_TRUE(Server().Exec(OnServer("2027.fdb"), {YearFileStatements().first()}, &error))
      << error.toStdString();
  QString path, note;
  ASSERT_TRUE(EnsureYearFile(install, 2027, &path, &error, &note)) << error.toStdString();
  EXPECT_EQ(path, ServerDatabaseName(install, "2027.fdb"));
  EXPECT_TRUE(note.contains(path)) << note.toStdString();
  EXPECT_TRUE(note.contains("lacks TOTALPOWER")) << note.toStdString();
  EXPECT_TRUE(note.contains("dropped and made again")) << note.toStdString();
  EXPECT_FALSE(note.contains(Server().Password()));
  EXPECT_EQ(ServerRows("2027.fdb", kTables), kAllTables);

  // A file without the per-day tables that holds history is an older station's: kept.
  ASSERT_TRUE(Server().CreateDatabase(OnServer("2028.fdb"), &error)) << error.toStdString();
  ASSERT_TRUE(Server().Exec(OnServer("2028.fdb"),
                            {YearFileStatements().first(),
                             "INSERT INTO DETAILHISTORY(MIID, MIDATE) VALUES('2B00', "
                             "'2028-01-01 10:00')"},
                            &error))
      << error.toStdString();
  ASSERT_TRUE(EnsureYearFile(install, 2028, &path, &error, &note)) << error.toStdString();
  EXPECT_EQ(note, "");
  EXPECT_EQ(ServerRows("2028.fdb", kTables), (std::vector<QVariantList>{{"DETAILHISTORY"}}));
  EXPECT_EQ(ServerRows("2028.fdb", "SELECT COUNT(*) FROM DETAILHISTORY")[0][0].toInt(), 1);

  // The station's data module says in the status log what it repaired.
  ASSERT_TRUE(Server().CreateDatabase(OnServer("2029.fdb"), &error)) << error.toStdString();
  Stack station(home_.path(), clock, false);
  EXPECT_EQ(station.dm->OpenYearFile(2029), ServerDatabaseName(install, "2029.fdb"))
      << station.dm->LastError.toStdString();
  ASSERT_EQ(station.ui.log.size(), 1u);
  EXPECT_TRUE(station.ui.log[0].text.startsWith("History file repaired: "))
      << station.ui.log[0].text.toStdString();
  EXPECT_EQ(ServerRows("2029.fdb", kTables), kAllTables);
}

// Found by experiment: a server whose disk fills up in CREATE DATABASE answers with the write's
// own error ("No space left on device") and leaves the file it began (as big as the room was),
// which it then refuses: "is not a valid database" when little had been written, else
// "internal Firebird consistency check (cannot find tip page ...)". The station cannot delete
// it there: it names the CREATE's error, then the file and what to do.
TEST_F(ServerYearFiles, AFullDiskNamesNoSpaceAndTheFileTheServerLeaves) {
  PrepareServer();
  const QString full = QDir(folder_).filePath("full");
  test::SmallDisk disk(full, 1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  {
    ConfigFile cfg(home_.filePath("qzmsys.cfg"));
    cfg.Set(QStringLiteral("Database/Path"), full);
    ASSERT_TRUE(cfg.Save());
  }
  const Installation install = ReadInstallation(home_.path());
  const QString left = QDir(full).filePath("2027.fdb");
  QString path, error, note;
  EXPECT_FALSE(EnsureYearFile(install, 2027, &path, &error, &note));
  EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
  EXPECT_FALSE(error.contains(Server().Password()));
  EXPECT_EQ(note, "");
  ASSERT_TRUE(QFile::exists(left)) << "the server left nothing behind";
  EXPECT_TRUE(error.contains("the server left an unfinished " + left)) << error.toStdString();
  EXPECT_TRUE(error.contains("Delete it on the server")) << error.toStdString();

  // Every later start names the file, the server's reason and what to do, and leaves it there.
  bool leftAlone = false;
  EXPECT_FALSE(EnsureYearFile(install, 2027, &path, &error, &note, &leftAlone));
  EXPECT_TRUE(leftAlone);
  EXPECT_TRUE(error.contains("delete " + left + " on the server")) << error.toStdString();
  Stack station(home_.path(), clock, false);
  EXPECT_EQ(station.dm->OpenYearFile(2027), path);
  const QString message = station.dm->LastError;
  EXPECT_TRUE(message.contains(Server().Server())) << message.toStdString();
  EXPECT_TRUE(message.contains(left)) << message.toStdString();
  EXPECT_TRUE(message.contains("is not a valid database") ||
              message.contains("internal Firebird consistency check"))
      << message.toStdString();
  EXPECT_TRUE(message.contains("delete " + left + " on the server")) << message.toStdString();
  EXPECT_FALSE(message.contains(Server().Password()));
  ASSERT_EQ(station.ui.log.size(), 1u);
  EXPECT_EQ(station.ui.log[0].text, message);
  EXPECT_TRUE(QFile::exists(left));
  station.dm->CloseDatabases();

  // Deleted there and with room again, the file is made.
  ASSERT_TRUE(QFile::remove(left));
  ASSERT_TRUE(disk.Resize(8 << 20, &error)) << error.toStdString();
  ASSERT_TRUE(EnsureYearFile(install, 2027, &path, &error, &note)) << error.toStdString();
  EXPECT_EQ(note, "");
  EXPECT_EQ(ServerRows("full/2027.fdb", kTables), kAllTables);
}

}  // namespace
}  // namespace qzm::test
