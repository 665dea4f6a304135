// The command-line export of the energy list: the real station binary on a real
// installation, its files read back by real readers, and its exit codes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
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

  Outcome Export(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QZMSTATION_PATH),
            QStringList{"--home", home.path(), "--export-energy"} + args);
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
  };
  for (const auto& c : cases) {
    const Outcome run = Export(c.args);
    EXPECT_EQ(run.code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
  }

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

  // A year file that cannot be made from the template.
  QFile::remove(home.filePath("SysData/QZMDETAIL.FDB"));
  const Outcome run = Export({"2019-01", home.filePath("none.xls")});
  EXPECT_EQ(run.code, 3);
  EXPECT_TRUE(run.err.contains("history database")) << run.err.toStdString();
}

}  // namespace
}  // namespace qzm::test
