/*
 * Runs SQL on a database file over a short-lived connection and turns failures into test failures.
 * Both functions open a connection under the same name, use it in an inner block and remove it
 * afterwards, so calls must not overlap.
 */
#include "DatabaseProbe.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace qzm {

std::vector<QVariantList> QueryRows(const QString& file, const QString& sql,
                                    const QVariantList& values) {
  const QString name = QStringLiteral("probe");
  std::vector<QVariantList> rows;
  {
    // Qt wants every database and query object of a connection gone before removeDatabase, hence
    // the block.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(file);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure
    // the call goes on and returns the rows it got.
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << " in " << sql.toStdString();
    while (q.next()) {
      QVariantList row;
      for (int c = 0; c < q.record().count(); ++c) row << q.value(c);
      rows.push_back(row);
    }
  }
  QSqlDatabase::removeDatabase(name);
  return rows;
}

void ExecRows(const QString& file, const QString& sql, const std::vector<QVariantList>& rows) {
  const QString name = QStringLiteral("probe");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(file);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    EXPECT_TRUE(db.transaction());
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << " in "
                                << sql.toStdString();
    // The statement is prepared once, and each exec starts the binding over. A failed row does not
    // stop the later ones or the commit.
    for (const QVariantList& values : rows) {
      for (const QVariant& v : values) q.addBindValue(v);
      EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << " in " << sql.toStdString();
    }
    EXPECT_TRUE(db.commit()) << db.lastError().text().toStdString();
  }
  QSqlDatabase::removeDatabase(name);
}

}  // namespace qzm
