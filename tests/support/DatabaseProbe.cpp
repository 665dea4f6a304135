/*
 * Reads and writes a test's database rows over short-lived connections, and has gfix judge whether
 * a file is sound. QueryRows and ExecRows register their connection under the same name, so
 * neither may run while the other's is still open. Both report failures as gtest expectations and
 * carry on, while ValidateDatabase returns its verdict and leaves gfix's text in *report.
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
    // The inner block ends the lives of db and q before removeDatabase() runs: Qt wants no
    // connection or query object left on a name that is being removed.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(file);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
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
    // One transaction spans all the rows. An expectation that fails does not leave the function,
    // so the remaining rows still run and the commit is still tried.
    EXPECT_TRUE(db.transaction());
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << " in "
                                << sql.toStdString();
    for (const QVariantList& values : rows) {
      // exec() starts the positional binding over, so the statement prepared once takes each
      // entry's values from its first placeholder again.
      for (const QVariant& v : values) q.addBindValue(v);
      EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << " in " << sql.toStdString();
    }
    EXPECT_TRUE(db.commit()) << db.lastError().text().toStdString();
  }
  QSqlDatabase::removeDatabase(name);
}

}  // namespace qzm

#include <QProcess>

namespace qzm {

bool ValidateDatabase(const QString& file, QString* report, const QString& password) {
  QProcess gfix;
  gfix.setProcessChannelMode(QProcess::MergedChannels);
  if (!password.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    gfix.setProcessEnvironment(env);
  }
  gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"),
                                      QStringLiteral("-user"), QStringLiteral("SYSDBA"), file});
  // This is also false when gfix could not be started at all; errorString() tells that apart from
  // running past five minutes.
  if (!gfix.waitForFinished(300000)) {
    *report = QStringLiteral("gfix did not end: ") + gfix.errorString();
    return false;
  }
  *report = QString::fromLocal8Bit(gfix.readAll()).trimmed();
  // The report is filled in before this check, so the caller can show gfix's output for a failed
  // run too.
  if (gfix.exitStatus() != QProcess::NormalExit || gfix.exitCode() != 0) return false;
  // Warnings (orphan pages a cut leaves behind, which the engine reuses) are no damage;
  // every line that counts errors must not be there.
  for (const QString& line : report->split(QLatin1Char('\n')))
    if (line.contains(QLatin1String("error"), Qt::CaseInsensitive) &&
        !line.startsWith(QLatin1String("Summary of validation errors")))
      return false;
  return true;
}

}  // namespace qzm
