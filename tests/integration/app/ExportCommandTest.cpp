// The command-line export of the energy list: the real station binary on a real
// installation, its files read back by real readers, and its exit codes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include "Installation.h"
#include "support/DatabaseProbe.h"
#include "support/FullDisk.h"
#include "support/QtPrinters.h"
#include "support/SheetReader.h"

namespace qzm::test {
namespace {

struct Outcome {
  int code;
  QString err;
};

class ExportCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    ASSERT_TRUE(BuildInstallation(home.path(), &error)) << error.toStdString();
    QDir().mkpath(home.filePath("Data"));
    const QString file2024 = home.filePath("Data/2024.fdb");
    ASSERT_TRUE(QFile::copy(home.filePath("SysData/QZMDETAIL.FDB"), file2024));
    QFile::setPermissions(file2024, QFile::permissions(file2024) | QFileDevice::WriteOwner);
    const struct {
      const char* id;
      QDateTime at;
      double kwh;
    } rows[] = {{"A1B2", {{2024, 3, 1}, {10, 0}}, 1.25},
                {"C3D4", {{2024, 3, 31}, {10, 0}}, 0.5},
                {"C3D4", {{2024, 5, 2}, {10, 0}}, 2.0}};
    for (const auto& r : rows)
      QueryRows(file2024, "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)",
                {QString::fromLatin1(r.id), r.at, r.kwh});
    // The station's process must be the only one holding the file.
    for (const QString& name : QSqlDatabase::connectionNames())
      QSqlDatabase::database(name, false).close();
  }

  Outcome Export(const QStringList& args, const QString& at = {}) {
    QProcess p;
    p.start(QStringLiteral(QZMSTATION_PATH),
            QStringList{"--home", at.isEmpty() ? home.path() : at, "--export-energy"} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
  }

  QTemporaryDir home;
};

TEST_F(ExportCommandTest, WritesTheListOfEachPeriodInEachFormat) {
  const int thisYear = QDate::currentDate().year();
  const struct {
    const char* period;
    const char* file;
    int columns;
    int rows;
    int row, column;  // a cell holding...
    double kwh;       // ...this energy
  } cases[] = {
      {"2024-03", "march.xls", 34, 5, 3, 32, 0.5},
      {"2024", "year.xls", 15, 5, 3, 6, 2.0},
      {"all", "all.xls", thisYear - 2012, 5, 4, 10, 3.75},
      {"2024-03", "march.csv", 34, 5, 3, 32, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString file = home.filePath(c.file);
    const Outcome run = Export({c.period, file});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const ReadSheet back = ReadBack(file);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(back.columns, c.columns);
    EXPECT_EQ(back.rows, c.rows);
    EXPECT_EQ(back.at(2, 1).text, "A1B2");
    EXPECT_EQ(back.at(c.rows - 1, 1).text, "Total");
    const ReadCell cell = back.at(c.row, c.column);
    if (cell.kind == 'n')
      EXPECT_EQ(cell.number, c.kwh);
    else
      EXPECT_EQ(cell.text.toDouble(), c.kwh);  // CSV: the text as shown
  }
}

TEST_F(ExportCommandTest, RefusesBadArgumentsAndMissingOrBusyFiles) {
  const struct {
    QStringList args;
    int code;
    const char* says;
  } cases[] = {
      {{"2024-13", "x.xls"}, 2, "bad period"},
      {{"24-03", "x.xls"}, 2, "bad period"},
      {{"2015", "x.xls"}, 2, "bad period"},
      {{"2024", "x.txt"}, 2, "bad file"},
      {{"2024"}, 2, "FILE"},
      {{}, 2, "Missing value"},
      {{"2024", "x.xls", "--colour"}, 2, "Unknown option"},
  };
  for (const auto& c : cases) {
    const Outcome run = Export(c.args);
    EXPECT_EQ(run.code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
  }

  // A folder that is no installation is told so, and nothing is made in it.
  const QString nowhere = home.filePath("nowhere");
  const Outcome lost = Export({"2024", home.filePath("lost.xls")}, nowhere);
  EXPECT_EQ(lost.code, 2);
  EXPECT_TRUE(lost.err.contains("not an installation")) << lost.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(nowhere));

  // While another process holds the year file, the engine refuses this one.
  const QString file2024 = home.filePath("Data/2024.fdb");
  {
    QSqlDatabase held = QSqlDatabase::addDatabase("QIBASE", "held");
    held.setDatabaseName(file2024);
    held.setUserName("SYSDBA");
    ASSERT_TRUE(held.open());
    const Outcome run = Export({"2024", home.filePath("busy.xls")});
    EXPECT_EQ(run.code, 4);
    EXPECT_TRUE(run.err.contains("running station")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.filePath("busy.xls")));
    held.close();
  }
  QSqlDatabase::removeDatabase("held");

  // A damaged year file is named with the engine's reason, not taken for a running station.
  QFile damaged(file2024);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write(QByteArray(8192, 'x'));
  damaged.close();
  const Outcome run = Export({"2024", home.filePath("damaged.xls")});
  EXPECT_EQ(run.code, 4);
  EXPECT_TRUE(run.err.contains("2024.fdb")) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("running station")) << run.err.toStdString();
}

// An export only reads: years without a file are empty and no file is made for them; the
// headings are in the installation's language.
TEST_F(ExportCommandTest, ReadsOnlyAndSpeaksTheInstallationsLanguage) {
  const QStringList before = QDir(home.filePath("Data")).entryList(QDir::Files);
  QueryRows(home.filePath("SysData/QZMSYSTEM.FDB"), "UPDATE SYSTEMINFO SET ILANGUAGE=?", {2});
  for (const QString& name : QSqlDatabase::connectionNames())
    QSqlDatabase::database(name, false).close();
  for (const char* period : {"2055-01", "all", "2019"}) {
    SCOPED_TRACE(period);
    const QString file = home.filePath(QStringLiteral("%1.csv").arg(period));
    const Outcome run = Export({period, file});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(QDir(home.filePath("Data")).entryList(QDir::Files), before);
  }
  const ReadSheet back = ReadBack(home.filePath("all.csv"));
  ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
  EXPECT_NE(back.at(back.rows - 1, 1).text, "Total");  // the Chinese caption
}

// Modification and change time of a file, to the nanosecond.
std::pair<qint64, qint64> FileTimes(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return {st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
          st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

QByteArray FileBytes(const QString& path);

// The export keeps the closed years' sums as the list window does: once they are kept, an
// export opens no closed year's file (not even the engine's bookkeeping of an attachment
// touches it) and writes the same list; a file changed since is read again.
TEST_F(ExportCommandTest, KeepsTheClosedYearsSumsAndLeavesTheirFilesAlone) {
  const QString file2024 = home.filePath("Data/2024.fdb");
  const QString first = home.filePath("first.csv");
  ASSERT_EQ(Export({"all", first}).code, 0);
  const auto times = FileTimes(file2024);
  for (const char* name : {"second.csv", "third.csv"}) {
    SCOPED_TRACE(name);
    const QString file = home.filePath(name);
    const Outcome run = Export({"all", file});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(FileTimes(file2024), times);
    EXPECT_EQ(FileBytes(file), FileBytes(first));
  }

  QueryRows(file2024, "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)",
            {QStringLiteral("A1B2"), QDateTime({2024, 7, 1}, {10, 0}), 1.0});
  for (const QString& name : QSqlDatabase::connectionNames())
    QSqlDatabase::database(name, false).close();
  const QString changed = home.filePath("changed.xls");
  ASSERT_EQ(Export({"all", changed}).code, 0);
  const ReadSheet back = ReadBack(changed);
  ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
  EXPECT_EQ(back.at(4, 10).number, 4.75);  // 2024's total, with the new row
}

// Every file in a folder, hidden ones too: no temporary file may stay behind.
QStringList AllFiles(const QString& folder) {
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On a full disk the export fails with exit code 5 and the reason, whether no byte or only
// part of the file fits: no file is made, an old one stays as it was, no temporary file
// stays behind. With room again, the same export opens in a real reader.
TEST_F(ExportCommandTest, AFullDiskFailsWithExitCode5AndLeavesNoFile) {
  test::SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  const QString old = disk.filePath("old.xls");
  {
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("previous contents");
  }
  QString error;
  // No byte left, then one page: less than a workbook of the list (5632 bytes), so only
  // part of it is written (the CSV text of the list fits in a page).
  const struct {
    qint64 leave;
    QStringList files;
  } rounds[] = {{0, {"x.xls", "x.csv", "old.xls"}}, {4096, {"x.xls", "old.xls"}}};
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.leave);
    ASSERT_TRUE(disk.Fill(round.leave, &error)) << error.toStdString();
    for (const QString& name : round.files) {
      SCOPED_TRACE(name.toStdString());
      const QString file = disk.filePath(name);
      const Outcome run = Export({"all", file});
      EXPECT_EQ(run.code, 5) << run.err.toStdString();
      EXPECT_EQ(run.err, "cannot write " + file + ": No space left on device\n");
      EXPECT_EQ(AllFiles(disk.path()), (QStringList{"filler", "old.xls"}));
      EXPECT_EQ(FileBytes(old), QByteArray("previous contents"));
    }
  }
  ASSERT_TRUE(QFile::remove(disk.filePath("filler")));
  const Outcome run = Export({"2024", old});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const ReadSheet back = ReadBack(old);
  ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
  EXPECT_EQ(back.at(3, 6).number, 2.0);
  EXPECT_EQ(AllFiles(disk.path()), QStringList{"old.xls"});
}

// FILE a link to /dev/full: the device is written in place and refuses, exit code 5; the
// link stays a link and /dev/full the device. Through a link to a pipe, the bytes of the
// workbook arrive in place, all of them (not in a file renamed over the pipe).
TEST_F(ExportCommandTest, ALinkToADeviceIsWrittenInPlaceOrFails) {
  ASSERT_TRUE(test::DevFullIsTheDevice()) << "/dev/full is not the device before the test";
  QTemporaryDir out;
  for (const char* name : {"full.xls", "full.csv"}) {
    SCOPED_TRACE(name);
    const QString link = out.filePath(name);
    ASSERT_TRUE(QFile::link("/dev/full", link));
    const Outcome run = Export({"2024", link});
    EXPECT_EQ(run.code, 5) << run.err.toStdString();
    EXPECT_EQ(run.err, "cannot write " + link + ": No space left on device\n");
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), "/dev/full");
    EXPECT_TRUE(test::DevFullIsTheDevice());
    if (!test::DevFullIsTheDevice()) {
      EXPECT_TRUE(test::RestoreDevFull());
    }
  }
  EXPECT_EQ(AllFiles(out.path()), (QStringList{"full.csv", "full.xls"}));

  const QString file = out.filePath("year.xls");
  ASSERT_EQ(Export({"2024", file}).code, 0);
  const QString pipe = out.filePath("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(pipe, out.filePath("piped.xls")));
  // The read end is open before the export starts, so its open does not wait; the
  // workbook fits in the pipe's buffer, so nor does its write.
  QFile readEnd;
  const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(readEnd.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
  const Outcome run = Export({"2024", out.filePath("piped.xls")});
  const QByteArray received = readEnd.readAll();
  EXPECT_EQ(run.code, 0) << run.err.toStdString();
  EXPECT_EQ(received, FileBytes(file));
  EXPECT_TRUE(QFileInfo(out.filePath("piped.xls")).isSymLink());
}

}  // namespace
}  // namespace qzm::test
