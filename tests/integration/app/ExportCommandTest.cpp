// The command-line export of the energy list: the real station binary on a real
// installation, its files read back by real readers, and its exit codes.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qzm::test
