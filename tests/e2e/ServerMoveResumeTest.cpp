// A move of an installation onto a Firebird server that was cut off, run again through the
// real installation builder: the databases the first run finished are kept, the unfinished
// copy it left is named with how to remove it, and once it is removed the move goes on and
// ends checked. A server of the test's own on loopback.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "ToolRun.h"
#include "core/ConfigFile.h"
#include "storage/EmbeddedEngine.h"
#include "storage/YearFileSchema.h"
#include "support/DatabaseProbe.h"
#include "support/FirebirdServer.h"

namespace qzm::test {
namespace {

const QString kHistory =
    QStringLiteral("INSERT INTO DETAILHISTORY (MIID, MIDATE, MIPOWERKWHFIVE) VALUES (?, ?, ?)");

// Rows counted through the server as SYSDBA.
int ServerCount(const FirebirdServer& server, const QString& file, const QString& table) {
  int count = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("count"));
    db.setDatabaseName(server.DatabaseName(file));
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(server.Password());
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next())
      count = q.value(0).toInt();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("count"));
  return count;
}

TEST(ServerMove, CutOffMoveIsNamedAndGoesOnOnceItsCopyIsRemoved) {
  if (const QString why = FirebirdServer::Unavailable(); !why.isEmpty())
    GTEST_SKIP() << why.toStdString();
  int argc = 1;
  char name[] = "server-move";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  PrepareEmbeddedEngine();
  FirebirdServer server;
  QString error;
  ASSERT_TRUE(server.Start(&error)) << error.toStdString();
  QTemporaryDir dir;
  const QString home = dir.filePath(QStringLiteral("home"));
  ASSERT_EQ(RunTool(QStringLiteral(MKINSTALL_PATH), {home}).exitCode, 0);
  {
    ConfigFile cfg(home + QStringLiteral("/qzmsys.cfg"));
    cfg.Set(QStringLiteral("Database/User"), QStringLiteral("SYSDBA"));
    cfg.Set(QStringLiteral("Database/Password"), server.Password());
    ASSERT_TRUE(cfg.Save());
  }
  // Two years of history.
  ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Data")));
  for (int year : {2025, 2026}) {
    const QString file = home + QStringLiteral("/Data/%1.fdb").arg(year);
    ASSERT_TRUE(CreateYearFile(file, {}, {}, &error)) << error.toStdString();
    std::vector<QVariantList> rows;
    for (int d = 1; d <= 20; ++d)
      rows.push_back({QStringLiteral("2001"), QDateTime(QDate(year, 5, d), QTime(12, 0)), 0.25});
    ExecRows(file, kHistory, rows);
  }

  // A move cut off while it copied 2026: the system database and 2025 finished and listed,
  // the configuration still local, 2026's file on the server made but not filled. Made here by
  // a whole move taken back to that point.
  const QString folder = QDir(server.DataDir()).filePath(QStringLiteral("plant1"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QStringList move = {home, QStringLiteral("--to-server"), server.Server(),
                            QStringLiteral("--server-path"), folder};
  const ToolRun whole = RunTool(QStringLiteral(MKINSTALL_PATH), move);
  ASSERT_EQ(whole.exitCode, 0) << whole.said().toStdString();
  {
    ConfigFile cfg(home + QStringLiteral("/qzmsys.cfg"));
    cfg.Set(QStringLiteral("Database/Server"), QString());
    cfg.Set(QStringLiteral("Database/Path"), QString());
    ASSERT_TRUE(cfg.Save());
    QFile done(home + QStringLiteral("/SysData/server-move.done"));
    ASSERT_TRUE(done.open(QIODevice::WriteOnly));
    const QString on = server.Server() + QLatin1Char(':') + folder;
    done.write(
        (on + QStringLiteral("/QZMSYSTEM.FDB\n") + on + QStringLiteral("/2025.fdb\n")).toUtf8());
  }
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/2026.fdb")));
  const QString cut = server.DatabaseName(QStringLiteral("plant1/2026.fdb"));
  ASSERT_TRUE(CreateYearFile(cut, {QStringLiteral("SYSDBA"), server.Password()}, {}, &error))
      << error.toStdString();

  const ToolRun again = RunTool(QStringLiteral(MKINSTALL_PATH), move);
  EXPECT_EQ(again.exitCode, 1) << again.said().toStdString();
  for (const QString& part :
       {QStringLiteral("2026.fdb already exists; nothing is replaced"),
        QStringLiteral("unfinished copy of a move that was cut off"),
        QStringLiteral("rm ") + folder + QStringLiteral("/2026.fdb"),
        QStringLiteral("DROP DATABASE"), QStringLiteral("already copied and checked")})
    EXPECT_TRUE(again.err.contains(part)) << part.toStdString() << "\n"
                                          << again.said().toStdString();
  EXPECT_TRUE(again.out.contains(QStringLiteral("2025.fdb: copied and checked by an earlier run")))
      << again.said().toStdString();
  EXPECT_FALSE(ConfigFile(home + QStringLiteral("/qzmsys.cfg"))
                   .Value(QStringLiteral("Database/Server"))
                   .value_or(QString())
                   .contains(QStringLiteral("/")))
      << "pointed at the server before the move ended";

  // Removed as it says, the move goes on from there and ends checked.
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/2026.fdb")));
  const ToolRun resumed = RunTool(QStringLiteral(MKINSTALL_PATH), move);
  ASSERT_EQ(resumed.exitCode, 0) << resumed.said().toStdString();
  EXPECT_TRUE(
      resumed.out.contains(QStringLiteral("QZMSYSTEM.FDB: copied and checked by an earlier run")))
      << resumed.out.toStdString();
  EXPECT_TRUE(resumed.out.contains(QStringLiteral("2026.fdb: DETAILHISTORY rows 20")))
      << resumed.out.toStdString();
  EXPECT_EQ(ServerCount(server, QStringLiteral("plant1/2026.fdb"), QStringLiteral("DETAILHISTORY")),
            20);
  EXPECT_EQ(
      ConfigFile(home + QStringLiteral("/qzmsys.cfg")).Value(QStringLiteral("Database/Server")),
      server.Server());
  EXPECT_FALSE(QFile::exists(home + QStringLiteral("/SysData/server-move.done")));

  // A move that ended is not made again.
  const ToolRun twice = RunTool(QStringLiteral(MKINSTALL_PATH), move);
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_TRUE(twice.err.contains(QStringLiteral("moved there before")))
      << twice.said().toStdString();
}

}  // namespace
}  // namespace qzm::test
