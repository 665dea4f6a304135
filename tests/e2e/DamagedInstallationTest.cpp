// The real station, headless, on installations with a damaged file or settings: each start
// says clearly what is wrong, and a start followed by an exit (SIGTERM) leaves the stored
// inverter list and the stored energy totals as they were.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

#include "StationProcess.h"
#include "storage/EmbeddedEngine.h"
#include "support/DatabaseProbe.h"
#include "support/QtPrinters.h"
#include "support/SimProcess.h"

namespace qzm::test {
namespace {

// Starts the station on deliberately broken copies of one prepared installation and compares its
// status list before and after. The suite builds the base once, with history rows and stored
// totals that agree. A test copies it, notes the stored list, applies the damage from its
// DamageCase, waits for the expected line, ends the station and reads the list again. The damage
// functions get the path of the copy, so the shared base stays whole for the next case. One that
// returns false turns the case into a skip if it gave a reason, and into a failure if it gave
// none.
const QString kFakeStart = QStringLiteral("2026-06-15 12:00:00");
const QString kSystemDb = QStringLiteral("SysData/QZMSYSTEM.FDB");
const QString kYearFile = QStringLiteral("Data/2026.fdb");
const QString kStatusList = QStringLiteral(
    "SELECT MIID, MIPOWERKWHDAY, MIPOWERKWHMONTH, MIPOWERKWHYEAR, MIPOWERKWHALL FROM DETAILLIST "
    "ORDER BY MIID");

// One way to break an installation and the words expected for it. The name also becomes the end of
// the gtest name, so it must be unique and made of letters, digits or underscores.
struct DamageCase {
  const char* name;
  // Damages the installation in `home`; false (with a reason) when it cannot be done here.
  std::function<bool(const QString& home, QString* why)> damage;
  // May hold %home%, which the test replaces with the path of its own copy: that path is not known
  // yet when the cases are listed.
  QString line;       // what the station says on standard output
  QString boxReason;  // the engine's reason in the box on standard error; empty: no box
};
// gtest finds this overload by argument type and uses it in its messages; without it the struct
// would be shown as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

bool Sql(const QString& home, const QString& sql, QString*) {
  // QueryRows serves for updates and deletes too; the rows it returns are not needed here.
  QueryRows(home + QLatin1Char('/') + kSystemDb, sql);
  return true;
}

bool Truncate(const QString& home, QString*) {
  QFile file(home + QLatin1Char('/') + kYearFile);
  // Keeps the front third, so the header page survives and still describes a file larger than what
  // is left. The division is in whole bytes, and the cut may fall inside a page.
  return file.resize(file.size() / 3);
}

// Every page after the header page overwritten with random bytes (the same every time, so
// the engine always finds the same fault).
bool RandomPages(const QString& home, QString*) {
  QFile file(home + QLatin1Char('/') + kYearFile);
  if (!file.open(QIODevice::ReadWrite)) return false;
  // The first write goes to offset 8192. Bytes 0 to 8191 stay as they were, so the file still
  // starts like a database and the fault is met behind the header.
  constexpr qint64 kPage = 8192;
  QRandomGenerator random(2026);
  QByteArray noise(kPage, Qt::Uninitialized);
  for (qint64 at = kPage; at < file.size(); at += kPage) {
    // 8192 / 4 = 2048 random words for a page. The generator runs on from page to page, so the
    // pages differ from one another while the fixed seed repeats the same file in the next run.
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), kPage / sizeof(quint32));
    file.seek(at);
    file.write(noise);
  }
  return true;
}

// Without write permission; where that does not keep the engine from writing (root), the
// case cannot be made.
bool ReadOnly(const QString& home, QString* why) {
  const QString path = home + QLatin1Char('/') + kYearFile;
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  bool writable = false;
  {
    // The inner block ends the life of this handle before removeDatabase is called; Qt warns about
    // a connection that is still in use when it is removed.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("rw"));
    db.setDatabaseName(path);
    db.setUserName(QStringLiteral("SYSDBA"));
    // Opening is the whole probe: if the engine opens the file despite the permissions, the case
    // is given up with a reason and the test skips.
    writable = db.open();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("rw"));
  if (writable) *why = QStringLiteral("the database engine still writes a read-only file here");
  return !writable;
}

// base_ is shared by the whole suite because building an installation is slow work for a separate
// process; dir_ belongs to a single test and takes the damaged copy and the station's temporary
// folder with it when the test ends.
class DamagedInstallation : public ::testing::TestWithParam<DamageCase> {
 protected:
  static void SetUpTestSuite() {
    PrepareEmbeddedEngine();
    base_ = new QTemporaryDir;
    const QString home = base_->filePath(QStringLiteral("home"));
    // A plant whose modem does not answer: the station only starts and ends.
    QProcess mk;
    mk.start(
        QStringLiteral(MKINSTALL_PATH),
        {home, QStringLiteral("--modem-id"), QStringLiteral("12345678"),
         QStringLiteral("--protocol"), QStringLiteral("udp"), QStringLiteral("--host-ip"),
         QStringLiteral("127.0.0.1"), QStringLiteral("--host-port"),
         QString::number(SimProcess::FreeUdpPort()), QStringLiteral("--local-port"),
         QString::number(SimProcess::FreeUdpPort()), QStringLiteral("--hours"),
         QStringLiteral("1-24"), QStringLiteral("--inverters"), QStringLiteral("2001,3003,4A02")});
    ASSERT_TRUE(mk.waitForFinished(120000));
    ASSERT_EQ(mk.exitCode(), 0) << mk.readAllStandardError().toStdString();

    // History in two year files, and a status list whose totals are the history's.
    const QString templ = home + QStringLiteral("/SysData/QZMDETAIL.FDB");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Data")));
    // A year file that the installer already made is kept; a missing one starts as a copy of the
    // detail template, so the tables for the inserts below exist.
    for (int year : {2025, 2026}) {
      const QString file = home + QStringLiteral("/Data/%1.fdb").arg(year);
      ASSERT_TRUE(QFile::exists(file) || QFile::copy(templ, file)) << file.toStdString();
    }
    const QString insert =
        QStringLiteral("INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)");
    const QStringList ids = {"2001", "3003", "4A02"};
    std::vector<QVariantList> rows2025, rows2026;
    // The rows add up to the totals set further down. Today's four readings give 0.05, 0.10 and
    // 0.15 for the three inverters, 0.3 together. The month adds 3 x 0.5 for 1.8, the year 3 x
    // 1.25 for 5.55, and the lifetime 3 x 2.5 from 2025 for 13.05.
    for (int i = 0; i < ids.size(); ++i) {
      rows2025.push_back({ids[i], QDateTime(QDate(2025, 8, 1), QTime(12, 0)), 2.5});
      rows2026.push_back({ids[i], QDateTime(QDate(2026, 3, 2), QTime(12, 0)), 1.25});
      rows2026.push_back({ids[i], QDateTime(QDate(2026, 6, 1), QTime(12, 0)), 0.5});
      for (int m = 0; m < 4; ++m)
        rows2026.push_back(
            {ids[i], QDateTime(QDate(2026, 6, 15), QTime(10, 5 * m)), 0.0125 * (i + 1)});
    }
    ExecRows(home + QStringLiteral("/Data/2025.fdb"), insert, rows2025);
    ExecRows(home + QStringLiteral("/Data/2026.fdb"), insert, rows2026);
    // Only the day value differs by inverter; month, year and lifetime are sums over the three
    // inverters and are written alike into each row. A change to the history rows above needs the
    // same change here.
    QueryRows(home + QLatin1Char('/') + kSystemDb,
              QStringLiteral("UPDATE DETAILLIST SET MIDATE = '2026-06-15 11:00', "
                             "MIPOWERKWHDAY = 0.05 * CASE MIID WHEN '2001' THEN 1 WHEN '3003' "
                             "THEN 2 ELSE 3 END, MIPOWERKWHMONTH = 1.8, MIPOWERKWHYEAR = 5.55, "
                             "MIPOWERKWHALL = 13.05"));
  }
  static void TearDownTestSuite() {
    // Deleting the QTemporaryDir also removes the base installation from the disk.
    delete base_;
    base_ = nullptr;
  }

  // A copy of the installation for one case.
  QString CopyOfBase() {
    const QString from = base_->filePath(QStringLiteral("home"));
    const QString to = dir_.filePath(QStringLiteral("home"));
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString source = it.next();
      // The rest of the path after the base keeps its leading slash: home/Data/2026.fdb gives
      // /Data/2026.fdb, which is appended to the target. Folders are made on the way, as only
      // files are listed.
      const QString target = to + source.mid(from.size());
      QDir().mkpath(QFileInfo(target).absolutePath());
      EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
    }
    return to;
  }

  static QTemporaryDir* base_;
  QTemporaryDir dir_;
};

QTemporaryDir* DamagedInstallation::base_ = nullptr;

// The stored list is read before the damage, so the final comparison covers what the damage
// function did to the system database as well as the station's start and exit.
TEST_P(DamagedInstallation, SaysWhatIsWrongAndKeepsTheStoredListAndTotals) {
  const DamageCase& c = GetParam();
  const QString home = CopyOfBase();
  const QString tmp = dir_.filePath(QStringLiteral("tmp"));
  ASSERT_TRUE(QDir().mkpath(tmp));
  // Three rows in the order 2001, 3003, 4A02, which makes stored[2] the row of 4A02.
  const auto stored = QueryRows(home + QLatin1Char('/') + kSystemDb, kStatusList);
  ASSERT_EQ(stored.size(), 3u);
  // The totals the history gives, so a sound load leaves them as they are.
  EXPECT_EQ(stored[2], (QVariantList{"4A02", 0.15, 1.8, 5.55, 13.05}));
  const QString line = QString(c.line).replace(QStringLiteral("%home%"), home);
  QString why;
  if (!c.damage(home, &why)) {
    ASSERT_FALSE(why.isEmpty()) << "the damage could not be made";
    GTEST_SKIP() << why.toStdString();
  }

  {
    StationProcess station(home, tmp, kFakeStart);
    ASSERT_TRUE(station.Started());
    // The result is kept rather than asserted at once, so that the station is ended first and the
    // failure message holds its complete output.
    const bool said = station.WaitForLine(line, 60000);
    ASSERT_TRUE(station.Terminate());
    ASSERT_TRUE(said) << station.Lines().join('\n').toStdString() << station.Errors().toStdString();
    EXPECT_EQ(station.ExitCode(), 0);
    if (!c.boxReason.isEmpty()) {
      const QString box = QStringLiteral("[System Message] ") + line;
      EXPECT_TRUE(station.Errors().contains(box)) << station.Errors().toStdString();
      EXPECT_TRUE(station.Errors().contains(c.boxReason)) << station.Errors().toStdString();
    }
    EXPECT_FALSE(station.Errors().contains(QStringLiteral("quillfern")));
  }
  // Read after the block above has ended the station. An exact match means that neither the start
  // nor the exit wrote other totals over the stored ones, for instance zeros from an unreadable
  // history.
  EXPECT_EQ(QueryRows(home + QLatin1Char('/') + kSystemDb, kStatusList), stored);
}

// Shared by the three year file cases: the station's line is the same for them, and the engine's
// reason in the box tells them apart.
QString Unreadable() {
  return QStringLiteral("Cannot read the history file %home%/") + kYearFile;
}

const QString kListUsed = QStringLiteral("but the stored inverter list holds 3: the list is used.");

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedInstallation,
    ::testing::Values(
        DamageCase{"YearFileTruncated", Truncate, Unreadable(), "File size is less than expected"},
        DamageCase{"YearFileRandomPages", RandomPages, Unreadable(), "corrupt"},
        DamageCase{"YearFileReadOnly", ReadOnly, Unreadable(), "no permission"},
        DamageCase{"InverterCountMinusOne",
                   [](const QString& home, QString* why) {
                     // Changes the count in SYSTEMINFO and leaves DETAILLIST alone, so the two
                     // disagree, -1 against 3 rows, and the message must name both numbers.
                     return Sql(home, "UPDATE SYSTEMINFO SET MAXINVERTERNUM = -1", why);
                   },
                   "The settings give -1 inverters, " + kListUsed,
                   {}},
        DamageCase{"InverterCountZero",
                   [](const QString& home, QString* why) {
                     return Sql(home, "UPDATE SYSTEMINFO SET MAXINVERTERNUM = 0", why);
                   },
                   "The settings give 0 inverters, " + kListUsed,
                   {}},
        DamageCase{"InverterCount5000",
                   [](const QString& home, QString* why) {
                     return Sql(home, "UPDATE SYSTEMINFO SET MAXINVERTERNUM = 5000", why);
                   },
                   "The settings give 5000 inverters, " + kListUsed,
                   {}},
        DamageCase{"SettingsRowMissing",
                   [](const QString& home, QString* why) {
                     // With the row gone there is no count to quote, so this case has a message of
                     // its own instead of ending in kListUsed.
                     return Sql(home, "DELETE FROM SYSTEMINFO", why);
                   },
                   "The settings row is missing from the system database; the stored inverter "
                   "list (3 inverters) is used.",
                   {}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qzm::test
