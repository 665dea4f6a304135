// The test server itself: a private loopback port, its own folders, SYSDBA's known password.

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "ServerFixture.h"

namespace qzm::test {
namespace {

using FirebirdServerFixture = ServerTest;

// Checks the database server that other tests can build on, by making a database on it and logging
// in from outside through Qt's own driver. OpensWith tries one password over a connection of its
// own and hands back the driver's error text.
bool OpensWith(const QString& database, const QString& password, QString* error) {
  const QString name = QStringLiteral("fixture-probe");
  bool opened = false;
  {
    // The inner block ends db's life before removeDatabase(), which must not be called while a
    // QSqlDatabase still uses the connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(database);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(password);
    opened = db.open();
    *error = db.lastError().text();
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return opened;
}

TEST_F(FirebirdServerFixture, ServesItsOwnFoldersOnAPrivatePortWithTheKnownPassword) {
  // 3050 is Firebird's usual port, where an installed server may be listening.
  EXPECT_NE(Server().Port(), 3050);
  QString error;
  ASSERT_TRUE(Server().CreateDatabase(QStringLiteral("probe.fdb"), &error)) << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(QDir(Server().DataDir()).filePath("probe.fdb")));
  EXPECT_FALSE(QDir(Server().LockDir()).isEmpty()) << "the server keeps its locks elsewhere";

  const QString database = Server().DatabaseName(QStringLiteral("probe.fdb"));
  EXPECT_TRUE(OpensWith(database, Server().Password(), &error)) << error.toStdString();
  EXPECT_FALSE(OpensWith(database, QStringLiteral("wrong"), &error));
  // The refusal has to be about the login; a wrong path would also fail to open.
  EXPECT_TRUE(error.contains(QStringLiteral("password"))) << error.toStdString();
  EXPECT_TRUE(Server().Exec(QStringLiteral("probe.fdb"), {QStringLiteral("CREATE TABLE T (A INT)")},
                            &error))
      << error.toStdString();
}

}  // namespace
}  // namespace qzm::test
