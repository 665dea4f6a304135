// Year files, the plant totals summed from them, and the initialisation that empties them.

#include "StorageFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlError>

#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "Installation.h"
#include "core/Texts.h"
#include "storage/DatabaseCreator.h"
#include "storage/YearFileMaker.h"
#include "storage/YearFileSchema.h"
#include "support/DatabaseProbe.h"
#include "support/FullDisk.h"
#include "support/QueryPlan.h"

namespace qzm::test {
namespace {

using YearFilesTest = StorageTest;

// On a filled year file the statistics the start-up has recomputed let one inverter's day be
// read through the (MIID, MIDATE) index, not through the date index over every inverter of
// that day.
TEST_F(YearFilesTest, IndexStatisticsSteerOneInvertersDayToItsIndex) {
  ASSERT_TRUE(settings->LoadSettings());
  {
    QSqlQuery q(dm->DetailCon);
    ASSERT_TRUE(dm->DetailCon.transaction());
    ASSERT_TRUE(q.prepare("INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)"));
    for (int day = 1; day <= 2; ++day)
      for (int slot = 0; slot < 24 * 12; ++slot)
        for (int inverter = 0; inverter < 60; ++inverter) {
          q.addBindValue(QStringLiteral("%1").arg(0x2000 + inverter, 4, 16));
          q.addBindValue(QDateTime(QDate(2026, 6, day), QTime(slot / 12, slot % 12 * 5)));
          q.addBindValue(0.001);
          ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    ASSERT_TRUE(dm->DetailCon.commit());
  }
  const QString oneDay =
      "SELECT MIDATE, MIPOWERFIVE FROM DETAILHISTORY WHERE MIID = ? AND MIDATE >= ? AND "
      "MIDATE < ? ORDER BY MIDATE";
  Restart();
  ASSERT_TRUE(settings->LoadSettings());  // the start-up recomputes them, in the background
  ASSERT_TRUE(recorder->Flush());
  const QString plan = QueryPlan(YearFile(2026), oneDay);
  EXPECT_TRUE(plan.contains("IDX_DETAILHISTORY_ID_DATE")) << plan.toStdString();
  EXPECT_FALSE(plan.contains("IDX_DETAILHISTORY_DATE)")) << plan.toStdString();
}

// Adds history rows to any year's file and counts what a table holds. Both helpers use the probe
// connection, so they see what is committed in the file and not what the storage objects keep in
// memory.
class EnergyRows : public StorageTest {
 protected:
  // OpenYearFile makes the file when the year has none, so a test can start a year just by adding
  // to it. Only DETAILHISTORY is written here; the per-day energy is left to the trigger in the
  // file.
  void Add(int year, const QString& id, const QDateTime& at, double kwh) {
    const QString file = dm->OpenYearFile(year);
    ASSERT_FALSE(file.isEmpty());
    Exec(file, "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)",
         {id, at, kwh});
  }
  // A table name cannot be bound as a value, so it is put into the text. COUNT gives one row even
  // for an empty table, which is why the first row can be read directly.
  int Count(int year, const char* table) {
    return Rows(YearFile(year), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))[0][0].toInt();
  }
};

TEST_F(YearFilesTest, MissingDataFolderIsCreatedWithThisYearsFile) {
  QDir(install.HomeDir + "Data").removeRecursively();
  SetNow(2026, 3, 1, 8, 0);
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_TRUE(QFile::exists(YearFile(2026)));
  EXPECT_TRUE(settings->LoadWarnings.isEmpty());
  // A usable copy of the template: both tables are there and empty.
  EXPECT_EQ(Rows(YearFile(2026), "SELECT COUNT(*) FROM DETAILHISTORY")[0][0].toInt(), 0);
  EXPECT_EQ(Rows(YearFile(2026), "SELECT COUNT(*) FROM TOTALPOWER")[0][0].toInt(), 0);
}

// The inserted row serves as a marker: a file replaced by a fresh template would count 0 rows. It
// has to survive a second OpenYearFile as well as a whole start-up.
TEST_F(YearFilesTest, AnExistingYearFileIsNeverReplaced) {
  const QString file = dm->OpenYearFile(2025);
  ASSERT_EQ(file, YearFile(2025));
  Exec(file, "INSERT INTO TOTALPOWER(MIDATE, MIPOWERKWHFIVE) VALUES('2025-05-05 10:00', 1)");
  EXPECT_EQ(dm->OpenYearFile(2025), file);
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_EQ(Rows(file, "SELECT COUNT(*) FROM TOTALPOWER")[0][0].toInt(), 1);

  // Neither does the installation builder replace its databases.
  Exec(install.SysDBFileName, "UPDATE SYSTEMINFO SET MODEMID='12345678'");
  // Drops the storage objects that loaded the settings before the builder runs over the same
  // folder.
  Restart();
  ASSERT_TRUE(BuildInstallation(install.HomeDir));
  EXPECT_EQ(Rows(install.SysDBFileName, "SELECT MODEMID FROM SYSTEMINFO")[0][0].toString(),
            "12345678");
}

TEST_F(YearFilesTest, YearFileCannotBeMadeWhenDataIsNotAFolder) {
  QDir(install.HomeDir + "Data").removeRecursively();
  QFile blocker(install.HomeDir + "Data");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_TRUE(dm->OpenYearFile(2026).isEmpty());
  // The start-up warns and goes on.
  EXPECT_TRUE(settings->LoadSettings());
  ASSERT_EQ(settings->LoadWarnings.size(), 1);
  EXPECT_TRUE(settings->LoadWarnings[0].startsWith(LangText(state, Txt::NoHistoryDatabase)))
      << settings->LoadWarnings[0].toStdString();
}

// The making of a year file cut off, refused or out of room, with the file the station's
// next start finds.
class YearFileMaking : public StorageTest {
 protected:
  static constexpr int kYear = 2027;
  QString Path() const { return YearFile(kYear); }
  QString Part() const { return UnfinishedName(Path()); }

  struct Run {
    bool killed = false;
    int exitCode = 0;
    QString output;
  };
  // The helper program makes the year file and kills itself at `moment`.
  Run MakeInHelper(const QString& moment, const QStringList& more = {}) {
    QProcess helper;
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(MAKE_YEAR_FILE_PATH,
                 QStringList{install.HomeDir, QString::number(kYear), moment} + more);
    Run run;
    EXPECT_TRUE(helper.waitForFinished(60000)) << moment.toStdString();
    run.killed = helper.exitStatus() == QProcess::CrashExit;
    run.exitCode = helper.exitCode();
    run.output = QString::fromLocal8Bit(helper.readAll());
    return run;
  }

  bool Ensure(QString* error, QString* note) {
    QString path;
    const bool ok = EnsureYearFile(install, kYear, &path, error, note);
    EXPECT_EQ(path, Path());
    return ok;
  }

  // The file attaches and holds every table and trigger of the schema; "" or what is wrong.
  static QString Wholeness(const QString& file) {
    DatabaseContents contents;
    QString error;
    if (!InspectDatabase(file, {}, &contents, &error)) return error;
    for (const QString& table : YearFileTables())
      if (!contents.tables.contains(table)) return "no table " + table;
    if (contents.triggers.size() != 3) return "triggers: " + contents.triggers.join(',');
    return {};
  }

  static ino_t Inode(const QString& file) {
    struct stat info {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
  }

  static QByteArray Hash(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }

  QStringList DataFiles() const {
    return QDir(install.HomeDir + "Data").entryList(QDir::Files, QDir::Name);
  }

  // A complete year file of another name, made the station's way.
  QString FreshFile(const QString& name) {
    const QString file = install.HomeDir + name;
    QString error;
    EXPECT_TRUE(CreateYearFile(file, {}, {}, &error)) << error.toStdString();
    return file;
  }
};

// Killed at each moment of the making (in CREATE DATABASE while the engine writes the file,
// between the schema's statements, after the detach, the sync and the rename), the year file
// is either not there or whole; the next making succeeds with a file gfix finds no fault in,
// and nothing of the cut is left in the folder.
TEST_F(YearFileMaking, KilledAtAnyMomentOfTheMakingLeavesNoHalfFile) {
  const int statements = static_cast<int>(YearFileStatements().size());
  ASSERT_GE(statements, 11);
  const QStringList moments = {
      "bytes:1",  "bytes:600000", "bytes:1300000", "bytes:1450000",
      "created",  "statement 1",  "statement 4",   QStringLiteral("statement %1").arg(statements),
      "detached", "synced",       "renamed",       "folder synced"};
  for (const QString& moment : moments) {
    SCOPED_TRACE(moment.toStdString());
    QDir(install.HomeDir + "Data").removeRecursively();
    const Run run = MakeInHelper(moment);
    // Inside CREATE DATABASE the engine may be quicker than the watcher; a step is always met.
    if (!moment.startsWith("bytes:")) {
      EXPECT_TRUE(run.killed) << run.output.toStdString();
    }
    const bool renamed = moment == "renamed" || moment == "folder synced" || !run.killed;
    if (renamed) {
      EXPECT_EQ(Wholeness(Path()), "");
      EXPECT_FALSE(QFile::exists(Part()));
    } else {
      EXPECT_FALSE(QFile::exists(Path())) << "a half file under the year file's name";
    }

    QString error, note;
    ASSERT_TRUE(Ensure(&error, &note)) << error.toStdString();
    EXPECT_EQ(note, "") << "nothing to repair: the cut file was never the year file";
    EXPECT_EQ(Wholeness(Path()), "");
    EXPECT_EQ(DataFiles(), QStringList{QString::number(kYear) + ".fdb"});
    {
      QString report;
      EXPECT_TRUE(ValidateDatabase(Path(), &report)) << report.toStdString();
    }
  }
}

// Files that an unfinished making left under the year file's own name (as the station did
// before it made its files under another name): empty, refused by the engine as a cut-off
// CREATE DATABASE leaves them, attached without the schema. Each is kept aside (the same file,
// and byte for byte the one the engine refuses; attaching changes a file) under a telling name
// (numbered when taken), the note says so and the year file is made.
TEST_F(YearFileMaking, UnfinishedFilesAreMovedAsideAndTheYearFileMadeAgain) {
  QDir().mkpath(install.HomeDir + "Data");
  struct Case {
    QString what;
    std::function<void()> leave;  // puts the unfinished file in place
    QString says;                 // in the note
    bool refused;                 // the engine does not attach it
  };
  const std::vector<Case> cases = {
      {"0 bytes",
       [&] {
         QFile f(Path());
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
       },
       "0 bytes", true},
      {"header page never written",
       [&] {
         const QString fresh = FreshFile("fresh.fdb");
         QFile f(fresh);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         f.write(QByteArray(8192, '\0'));
         f.close();
         ASSERT_TRUE(QFile::rename(fresh, Path()));
       },
       "is not a valid database", true},
      {"only the first table",
       [&] {
         QString error;
         ASSERT_TRUE(CreateDatabase(Path(), {YearFileStatements().first()}, &error))
             << error.toStdString();
       },
       "lacks TOTALPOWER, DAYENERGY", false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what.toStdString());
    for (int again = 0; again < 2; ++again) {  // the second time ".unfinished" is taken
      ++round;
      c.leave();
      if (HasFatalFailure()) return;
      const QByteArray left = Hash(Path());
      const ino_t inode = Inode(Path());
      QString error, note;
      ASSERT_TRUE(Ensure(&error, &note)) << error.toStdString();
      const QString keptAs =
          Path() + ".unfinished" + (round == 1 ? QString() : "." + QString::number(round));
      EXPECT_TRUE(note.contains(c.says)) << note.toStdString();
      EXPECT_TRUE(note.contains(QDir::toNativeSeparators(Path()))) << note.toStdString();
      EXPECT_TRUE(note.contains("kept as " + QDir::toNativeSeparators(keptAs)))
          << note.toStdString();
      EXPECT_EQ(Inode(keptAs), inode);
      if (c.refused) {
        EXPECT_EQ(Hash(keptAs), left);
      }
      EXPECT_EQ(Wholeness(Path()), "");
      {
        QString report;
        EXPECT_TRUE(ValidateDatabase(Path(), &report)) << report.toStdString();
      }
      ASSERT_TRUE(QFile::remove(Path()));
    }
  }

  // Through the data module the status log says what was repaired, and the file is usable.
  QFile(Path()).open(QIODevice::WriteOnly);
  ui.log.clear();
  ASSERT_EQ(dm->OpenYearFile(kYear), Path()) << dm->LastError.toStdString();
  ASSERT_EQ(ui.log.size(), 1u);
  EXPECT_TRUE(ui.log[0].text.startsWith("History file repaired: ")) << ui.log[0].text.toStdString();
  EXPECT_TRUE(ui.log[0].text.contains("made again")) << ui.log[0].text.toStdString();
  EXPECT_EQ(Rows(Path(), "SELECT COUNT(*) FROM MIMONTHENERGY")[0][0].toInt(), 0);
  // A whole file is left as it is, an empty one too.
  const ino_t whole = Inode(Path());
  const QStringList files = DataFiles();
  Restart();
  ui.log.clear();
  EXPECT_EQ(dm->OpenYearFile(kYear), Path());
  EXPECT_TRUE(ui.log.empty());
  EXPECT_EQ(Inode(Path()), whole);
  EXPECT_EQ(DataFiles(), files);
}

// What a making cut off inside CREATE DATABASE really leaves (the engine's own half-written
// file, here taken from under its unfinished name to the year file's): made again, kept aside.
TEST_F(YearFileMaking, AFileCutOffInsideCreateDatabaseIsMadeAgain) {
  QStringList saw;
  for (const char* moment : {"bytes:600000", "bytes:1300000", "bytes:1450000"}) {
    SCOPED_TRACE(moment);
    QDir(install.HomeDir + "Data").removeRecursively();
    const Run run = MakeInHelper(moment);
    if (!run.killed || !QFile::exists(Part())) continue;  // the engine was quicker
    ASSERT_TRUE(QFile::rename(Part(), Path()));
    QString error, note;
    ASSERT_TRUE(Ensure(&error, &note)) << error.toStdString();
    EXPECT_TRUE(note.contains("kept as")) << note.toStdString();
    EXPECT_TRUE(QFile::exists(Path() + ".unfinished"));
    EXPECT_EQ(Wholeness(Path()), "");
    saw << note;
  }
  // The engine's words of such files, as they went into the notes.
  std::string notes = saw.join('\n').toStdString();
  RecordProperty("notes", notes);
  EXPECT_FALSE(saw.isEmpty()) << "no cut landed inside CREATE DATABASE";
}

// Makers at once (writer threads of this process and other processes, as a writer thread and
// the data module may be) over a file that a cut left: one moves it aside, one file is made
// whole, every maker finds it.
TEST_F(YearFileMaking, MakersAtOnceMakeOneWholeFile) {
  QDir().mkpath(install.HomeDir + "Data");
  QFile(Path()).open(QIODevice::WriteOnly);  // 0 bytes, as a power cut leaves it
  std::vector<QString> errors(4), notes(4);
  std::vector<int> made(4, 0);
  QProcess others[2];
  for (QProcess& other : others)
    other.start(MAKE_YEAR_FILE_PATH, {install.HomeDir, QString::number(kYear), "none"});
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
      threads.emplace_back([&, i] {
        QString path;
        made[i] = EnsureYearFile(install, kYear, &path, &errors[i], &notes[i]);
      });
    for (std::thread& t : threads) t.join();
  }
  QStringList said;
  for (QProcess& other : others) {
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
    said << QString::fromLocal8Bit(other.readAll());
  }
  int repairs = 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(made[i]) << errors[i].toStdString();
    repairs += !notes[i].isEmpty();
  }
  for (const QString& output : said) repairs += !output.startsWith("note: \n");
  EXPECT_EQ(repairs, 1) << said.join('|').toStdString();
  EXPECT_EQ(DataFiles(), (QStringList{QString::number(kYear) + ".fdb",
                                      QString::number(kYear) + ".fdb.unfinished"}));
  EXPECT_EQ(Wholeness(Path()), "");
}

// A file too big to be an unfinished one of ours, damaged: left as it is, named with the
// engine's reason; nothing is made in its place.
TEST_F(YearFileMaking, ADamagedFileThatMayHoldHistoryIsLeftAloneAndNamed) {
  QDir().mkpath(install.HomeDir + "Data");
  const QString file = FreshFile("fresh.fdb");
  Exec(file, "INSERT INTO TOTALPOWER(MIDATE, MIPOWERKWHFIVE) VALUES('2027-01-01 10:00', 1)");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(kUnfinishedYearFileLimit + 8192 * 64));
    f.write(QByteArray(8192, '\0'));  // the header page gone
  }
  ASSERT_TRUE(QFile::rename(file, Path()));
  const QByteArray damaged = Hash(Path());
  QString error, note;
  bool leftAlone = false;
  QString path;
  EXPECT_FALSE(EnsureYearFile(install, kYear, &path, &error, &note, &leftAlone));
  EXPECT_TRUE(leftAlone);
  EXPECT_TRUE(error.contains("is not a valid database")) << error.toStdString();
  EXPECT_EQ(note, "");
  EXPECT_EQ(Hash(Path()), damaged);
  EXPECT_EQ(DataFiles(), QStringList{QString::number(kYear) + ".fdb"});

  // The data module gives it to its readers, which name the file and the reason, as for any
  // file that cannot be opened: the start-up's totals are not loaded.
  EXPECT_EQ(dm->OpenYearFile(kYear), Path());
  EXPECT_TRUE(dm->LastError.contains(QDir::toNativeSeparators(Path())))
      << dm->LastError.toStdString();
  EXPECT_TRUE(dm->LastError.contains("is not a valid database")) << dm->LastError.toStdString();
  SetNow(kYear, 1, 1, 0, 5);
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_FALSE(recorder->TotalsLoaded);
  const QStringList& warnings = settings->LoadWarnings;
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(
      warnings[0].startsWith("Cannot read the history file " + QDir::toNativeSeparators(Path())))
      << warnings[0].toStdString();
  EXPECT_TRUE(warnings[0].contains("is not a valid database")) << warnings[0].toStdString();
  dm.reset();
  EXPECT_EQ(Hash(Path()), damaged);
}

// Out of room at the making: the real cause is named, nothing is left in the folder, and once
// there is room the file is made.
TEST_F(YearFileMaking, AFullDiskNamesNoSpaceAndLeavesNothing) {
  test::SmallDisk disk(install.HomeDir + "Data", 1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  QString error, note, path;
  bool leftAlone = true;
  EXPECT_FALSE(EnsureYearFile(install, kYear, &path, &error, &note, &leftAlone));
  EXPECT_FALSE(leftAlone);
  EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
  EXPECT_EQ(DataFiles(), QStringList{});

  EXPECT_EQ(dm->OpenYearFile(kYear), "");
  EXPECT_TRUE(dm->LastError.contains("No space left on device")) << dm->LastError.toStdString();
  EXPECT_FALSE(dm->LastError.contains(install.DBPassword));
  EXPECT_EQ(DataFiles(), QStringList{});

  // The recording's start-up names the cause in its warning.
  SetNow(kYear, 1, 1, 0, 5);
  ASSERT_TRUE(settings->LoadSettings());
  ASSERT_EQ(settings->LoadWarnings.size(), 1);
  EXPECT_TRUE(settings->LoadWarnings[0].contains("No space left on device"))
      << settings->LoadWarnings[0].toStdString();

  ASSERT_TRUE(disk.Resize(8 << 20, &error)) << error.toStdString();
  ASSERT_TRUE(Ensure(&error, &note)) << error.toStdString();
  EXPECT_EQ(note, "");
  EXPECT_EQ(Wholeness(Path()), "");
  {
    QString report;
    EXPECT_TRUE(ValidateDatabase(Path(), &report)) << report.toStdString();
  }
  dm.reset();
}

// A data folder the station may not write: "Permission denied", nothing made.
TEST_F(YearFileMaking, AFolderThatMayNotBeWrittenNamesThePermission) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the maker as another user";
  const QString data = install.HomeDir + "Data";
  QDir().mkpath(data);
  QFile::setPermissions(install.HomeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
  QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
  QFile::setPermissions(install.HomeDir + "qzmsys.cfg",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  const Run run = MakeInHelper("none", {"--as-nobody"});
  EXPECT_FALSE(run.killed);
  EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("Permission denied")) << run.output.toStdString();
  EXPECT_EQ(DataFiles(), QStringList{});
}

TEST_F(EnergyRows, TotalsSumDayMonthYearAndAllAcrossYearFiles) {
  // The rows sit on both sides of the day, month and year limits seen from this date. Their
  // amounts differ, so a row counted in the wrong period shows in the sums.
  SetNow(2026, 6, 15, 12, 0);
  Add(2016, "2B00", QDateTime(QDate(2016, 7, 1), QTime(12, 0)), 0.5);
  Add(2024, "2B00", QDateTime(QDate(2024, 12, 31), QTime(23, 55)), 1.25);
  Add(2025, "2B00", QDateTime(QDate(2025, 6, 15), QTime(12, 0)), 2.0);  // same day last year
  Add(2026, "2B00", QDateTime(QDate(2026, 1, 1), QTime(0, 0)), 4.0);    // first moment
  Add(2026, "2B00", QDateTime(QDate(2026, 5, 31), QTime(23, 55)), 8.0);
  Add(2026, "2B00", QDateTime(QDate(2026, 6, 1), QTime(0, 0)), 0.0625);
  Add(2026, "4A00", QDateTime(QDate(2026, 6, 14), QTime(23, 55)), 0.125);
  Add(2026, "2B00", QDateTime(QDate(2026, 6, 15), QTime(0, 0)), 0.0001);
  Add(2026, "4A00", QDateTime(QDate(2026, 6, 15), QTime(11, 55)), 0.0002);
  ASSERT_TRUE(settings->LoadSettings()) << settings->LastError.toStdString();

  // The day is 0.0001 + 0.0002. The month adds 0.0625 and 0.125 for 0.1878, the year adds 4 and 8
  // for 12.1878, and the other years add 0.5 + 1.25 + 2 for 15.9378.
  EXPECT_DOUBLE_EQ(state.PlantKwhDay, 0.0003);
  EXPECT_DOUBLE_EQ(state.PlantKwhMonth, 0.1878);
  EXPECT_DOUBLE_EQ(state.PlantKwhYear, 12.1878);
  EXPECT_DOUBLE_EQ(state.PlantKwhAll, 15.9378);
  // Summing makes no file for a year without one.
  for (int year : {2017, 2018, 2019, 2020, 2021, 2022, 2023})
    EXPECT_FALSE(QFile::exists(YearFile(year))) << year;

  // The per-day energy follows deleted and changed history rows.
  Exec(YearFile(2026), "DELETE FROM DETAILHISTORY WHERE MIDATE = '2026-05-31 23:55'");
  // This moves the 0.125 row of 14 June to the 15th and makes it 0.0005, so the energy of both
  // days has to change. The other 4A00 row is already on the 15th and is left alone.
  Exec(YearFile(2026),
       "UPDATE DETAILHISTORY SET MIPOWERKWHFIVE = 0.0005, MIDATE = "
       "'2026-06-15 10:00' WHERE MIID = '4A00' AND MIDATE < '2026-06-15'");
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  // The day is now 0.0001 + 0.0002 + 0.0005. The month keeps 0.0625 besides, the year has lost the
  // 8 of May and keeps 4, and the older years still add 3.75.
  EXPECT_DOUBLE_EQ(state.PlantKwhDay, 0.0008);
  EXPECT_DOUBLE_EQ(state.PlantKwhMonth, 0.0633);
  EXPECT_DOUBLE_EQ(state.PlantKwhYear, 4.0633);
  EXPECT_DOUBLE_EQ(state.PlantKwhAll, 7.8133);

  // Year files without the per-day table are summed from their history: same totals.
  for (int year : {2016, 2024, 2025, 2026}) {
    // The trigger goes first, because Firebird refuses to drop a table that another object still
    // depends on.
    Exec(YearFile(year), "DROP TRIGGER DETAILHISTORY_DAYENERGY");
    Exec(YearFile(year), "DROP TABLE DAYENERGY");
  }
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_DOUBLE_EQ(state.PlantKwhDay, 0.0008);
  EXPECT_DOUBLE_EQ(state.PlantKwhMonth, 0.0633);
  EXPECT_DOUBLE_EQ(state.PlantKwhYear, 4.0633);
  EXPECT_DOUBLE_EQ(state.PlantKwhAll, 7.8133);
}

TEST_F(EnergyRows, InitialisationWipesSettingsStatusListAndHistory) {
  // Every column set here differs from the value expected after the erase, so a column that was
  // skipped would be noticed.
  Exec(install.SysDBFileName,
       "UPDATE SYSTEMINFO SET IFFIRST=0, COMPANYNAME='Acme', MODEMID='12345678', "
       "MAXINVERTERNUM=1, PROTOCOL=2, HOSTIP='10.0.0.2', DAYCHARTFROM=7");
  Exec(install.SysDBFileName,
       "INSERT INTO DETAILLIST(MIID, MIPATROL, MIDATE) VALUES('2B00', 0, '2026-06-15 09:00')");
  ASSERT_TRUE(settings->LoadSettings());
  Add(2019, "2B00", QDateTime(QDate(2019, 6, 1), QTime(9, 0)), 1.0);
  Add(2026, "2B00", QDateTime(QDate(2026, 6, 15), QTime(9, 0)), 1.0);
  Exec(YearFile(2026), "INSERT INTO TOTALPOWER(MIDATE) VALUES('2026-06-15 09:00')");
  dm->OpenYearFile(2035);  // a year the recording will only reach later
  Exec(YearFile(2035), "INSERT INTO TOTALPOWER(MIDATE) VALUES('2035-01-01 09:00')");
  // Set by hand so that the checks below can tell what the erase clears in memory, the energy,
  // from what it keeps, the calibration row.
  state.slot(1).InverterCalRow = 4;
  state.slot(1).KwhDay = 3;
  state.PlantKwhAll = 420;

  ASSERT_TRUE(settings->EraseAll()) << settings->LastError.toStdString();
  for (int year : {2019, 2026, 2035}) {
    // Adds the year to any failure message inside the loop.
    SCOPED_TRACE(year);
    EXPECT_EQ(Count(year, "DETAILHISTORY"), 0);
    EXPECT_EQ(Count(year, "TOTALPOWER"), 0);
    EXPECT_EQ(Count(year, "DAYENERGY"), 0);
  }
  EXPECT_EQ(Rows(install.SysDBFileName, "SELECT COUNT(*) FROM DETAILLIST")[0][0].toInt(), 0);
  const auto row = Rows(install.SysDBFileName,
                        "SELECT IFFIRST, COMPANYNAME, MODEMID, MAXINVERTERNUM, PROTOCOL, "
                        "HOSTIP, DAYCHARTFROM, CURPOWERDATE FROM SYSTEMINFO");
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0][0].toInt(), 1);
  EXPECT_EQ(row[0][1].toString(), "Orvenna Energy Technology Co., Ltd.");
  // Erased text columns hold a single space, not an empty string, so the comparison is exact.
  EXPECT_EQ(row[0][2].toString(), " ");
  EXPECT_EQ(row[0][3].toInt(), 0);
  EXPECT_EQ(row[0][4].toInt(), 0);
  EXPECT_EQ(row[0][5].toString(), " ");
  EXPECT_EQ(row[0][6].toInt(), 5);
  // The test never sets this date, yet the erase has to leave it at this fixed start.
  EXPECT_EQ(row[0][7].toDateTime(), QDateTime(QDate(2016, 1, 1), QTime(1, 1)));

  EXPECT_TRUE(state.bFirstRun);
  EXPECT_EQ(state.MaxInverterNum, 0);
  EXPECT_TRUE(state.slot(1).InverterID.isEmpty());
  EXPECT_EQ(state.slot(1).KwhDay, 0);
  EXPECT_EQ(state.PlantKwhAll, 0);         // nothing recorded is left behind it
  EXPECT_FALSE(state.slot(1).PatrolFlag);  // kept, as the calibration row
  EXPECT_EQ(state.slot(1).InverterCalRow, 4);
}

TEST_F(EnergyRows, InitialisationFailureIsReported) {
  ASSERT_TRUE(settings->LoadSettings());
  // The file goes only after a successful load, so the failure belongs to the erase, which must
  // return false and leave a text in LastError.
  QFile::remove(install.SysDBFileName);
  EXPECT_FALSE(settings->EraseAll());
  EXPECT_FALSE(settings->LastError.isEmpty());
}

}  // namespace
}  // namespace qzm::test
