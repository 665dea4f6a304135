/*
 * Gives every storage test its own installation folder and a live storage stack over it. The suite
 * set-up builds one template installation; SetUp copies it, reads its paths, sets the clock and
 * lets Restart build the data module, recorder and settings, which share the fixture's state,
 * clock and ui. Queries go through Rows, which first waits for the recorder.
 */
#include "StorageFixture.h"

#include "support/DatabaseProbe.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>

#include "Installation.h"
#include "storage/InstallationPaths.h"

namespace qzm::test {

QTemporaryDir* StorageTest::templateDir_ = nullptr;

namespace {

// Cutting the root off each path keeps the layout: with from "/t", "/t/Data/a" becomes to +
// "/Data/a".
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
  // QCoreApplication keeps references to argc and argv, so they must outlive this call.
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
  // Taken down in reverse order of construction, as settings refers to the recorder and both refer
  // to dm; the old data module is gone before a new one opens the same files.
  settings.reset();
  recorder.reset();
  dm.reset();
  dm = std::make_unique<TDM>(state, install, ui);
  // Short pauses between retries: a test waits seconds, not minutes, for a write to go in.
  recorder = std::make_unique<HistoryRecorder>(state, clock, ui, *dm, WriterPauses{100, 1000});
  settings = std::make_unique<SettingsRecord>(state, clock, ui, *dm, *recorder);
  settings->UserLanguageID = [] { return 1033; };
}

void StorageTest::TearDown() {
  settings.reset();
  recorder.reset();
  dm.reset();
}

void StorageTest::ApplyPaths() {
  install = ReadInstallation(home_->path());
}

QString StorageTest::YearFile(int year) const {
  // HomeDir must end with a separator, since "Data/" is appended directly.
  return install.HomeDir + QStringLiteral("Data/%1.fdb").arg(year);
}

void StorageTest::Settle() {
  if (recorder) {
    EXPECT_TRUE(recorder->Flush(30000)) << "the recording did not catch up";
  }
  // Delivers events queued for this thread, so ui.log is current when a test reads it.
  QCoreApplication::processEvents();
}

std::vector<QVariantList> StorageTest::Rows(const QString& file, const QString& sql,
                                            const QVariantList& values) {
  Settle();
  return QueryRows(file, sql, values);
}

void StorageTest::Exec(const QString& file, const QString& sql, const QVariantList& values) {
  Rows(file, sql, values);
}

void StorageTest::ListInverters(const QStringList& ids) {
  for (const QString& id : ids)
    Exec(install.SysDBFileName,
         "INSERT INTO DETAILLIST(MIID, MIPATROL, MIDATE, MIPOWERKWHDAY) VALUES(?, 1, ?, 9)",
         {id, QDateTime(QDate(2026, 6, 15), QTime(9, 0))});
}

}  // namespace qzm::test
