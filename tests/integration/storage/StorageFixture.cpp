#include "StorageFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QSqlError>
#include <QSqlRecord>

#include "Installation.h"
#include "storage/InstallationPaths.h"

namespace qzm::test {

QTemporaryDir* StorageTest::templateDir_ = nullptr;

namespace {

void CopyTree(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString target = to + source.mid(from.size());
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
  }
}

}  // namespace

void StorageTest::SetUpTestSuite() {
  static int argc = 1;
  static char name[] = "storage-tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  if (templateDir_) return;
  static QTemporaryDir built;  // shared by every suite, removed at exit
  templateDir_ = &built;
  QString error;
  ASSERT_TRUE(BuildInstallation(templateDir_->path(), &error)) << error.toStdString();
}

void StorageTest::TearDownTestSuite() {}

void StorageTest::SetUp() {
  ASSERT_NE(templateDir_, nullptr);
  home_ = std::make_unique<QTemporaryDir>();
  CopyTree(templateDir_->path(), home_->path());
  ApplyPaths();
  SetNow(2026, 6, 15, 10, 5);
  Restart();
}

void StorageTest::Restart() {
  settings.reset();
  recorder.reset();
  dm.reset();
  dm = std::make_unique<TDM>(state, ui);
  recorder = std::make_unique<HistoryRecorder>(state, clock, ui, *dm);
  settings = std::make_unique<SettingsRecord>(state, clock, ui, *dm, *recorder);
  settings->UserLanguageID = [] { return 1033; };
}

void StorageTest::TearDown() {
  settings.reset();
  recorder.reset();
  dm.reset();
}

void StorageTest::ApplyPaths() {
  ApplyInstallationPaths(state, home_->path());
}

QString StorageTest::YearFile(int year) const {
  return state.HomeDir + QStringLiteral("Data/%1.fdb").arg(year);
}

std::vector<QVariantList> StorageTest::Rows(const QString& file, const QString& sql,
                                            const QVariantList& values) {
  std::vector<QVariantList> rows;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("probe"));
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
  QSqlDatabase::removeDatabase(QStringLiteral("probe"));
  return rows;
}

void StorageTest::Exec(const QString& file, const QString& sql, const QVariantList& values) {
  Rows(file, sql, values);
}

}  // namespace qzm::test
