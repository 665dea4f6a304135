// The workbook and CSV writers, checked by reading the files back with real readers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/Sheet.h"
#include "export/Biff8Workbook.h"
#include "export/CsvText.h"
#include "export/EnergyExport.h"
#include "export/SafeSave.h"
#include "support/FullDisk.h"
#include "support/QtPrinters.h"
#include "support/SheetReader.h"

namespace qzm {
namespace {

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Numbers of every stored form: RK integers and hundredths, RK doubles, plain doubles.
const double kNumbers[] = {
    0,      1,      -1,         536870911, 536870912, -536870912,     0.01,   -12.34,
    1.2345, 0.0001, 12345.6789, 0.5,       1e15,      123456789.1234, 3.0e-7, 2024};

// A small sheet like the energy list: a merged header over the data columns, texts with
// Chinese characters, commas and quotes, numbers in a row of every form.
Sheet SampleSheet() {
  const int columns = static_cast<int>(std::size(kNumbers));
  Sheet s(4, columns);
  s.setText(0, 0, QStringLiteral("序号"), true);
  s.merges << SheetMerge{0, 1, 0, 0};
  s.setText(0, 1, QStringLiteral("2024-03"), true);
  s.merges << SheetMerge{0, 0, 1, columns - 1};
  for (int c = 1; c < columns; ++c) s.setNumber(1, c, c, QString::number(c), true);
  for (int c = 0; c < columns; ++c) s.setNumber(2, c, kNumbers[c], QString::number(kNumbers[c]));
  s.setText(3, 0, QStringLiteral("合计 Total"));
  s.setText(3, 1, QStringLiteral("a,\"b\""));
  s.setText(3, 3, QStringLiteral("發電量 kWh"));
  return s;
}

class ExportTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(ExportTest, WorkbookReadsBackCellByCell) {
  const Sheet s = SampleSheet();
  QString error;
  ASSERT_TRUE(ExportSheet(s, Path("t.xls"), ExportFormat::Xls, 2, 1, &error)) << qPrintable(error);
  const ReadSheet back = ReadBack(Path("t.xls"));
  ASSERT_TRUE(back.error.isEmpty()) << qPrintable(back.error);
  EXPECT_EQ(back.rows, s.rows());
  EXPECT_EQ(back.columns, s.columns());
  for (int r = 0; r < s.rows(); ++r)
    for (int c = 0; c < s.columns(); ++c) {
      const SheetCell& want = s.at(r, c);
      const ReadCell got = back.at(r, c);
      SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
      switch (want.kind) {
        case SheetCell::Empty:
          EXPECT_EQ(got.kind, 'e');
          break;
        case SheetCell::Text:
          EXPECT_EQ(got.kind, 't');
          EXPECT_EQ(got.text, want.text);
          break;
        case SheetCell::Number:
          EXPECT_EQ(got.kind, 'n');
          EXPECT_EQ(got.number, want.number);  // exact: stored as numbers, not texts
          break;
      }
    }
  const std::vector<ReadRange> merged{{0, 0, 1, static_cast<int>(std::size(kNumbers)) - 1},
                                      {0, 1, 0, 0}};
  EXPECT_EQ(back.merged, merged);
}

// Many distinct texts fill the string table past one record, so texts are split across
// continuation records (one- and two-byte characters alike); the file needs several
// allocation-table sectors.
TEST_F(ExportTest, LargeWorkbookWithSplitTextsReadsBack) {
  const int rows = 1200;
  Sheet s(rows, 3);
  for (int r = 0; r < rows; ++r) {
    const QString latin = QStringLiteral("inverter-%1-").arg(r).repeated(1 + r % 7);
    const QString chinese = QStringLiteral("逆变器%1号发电量").arg(r).repeated(1 + r % 5);
    s.setText(r, 0, latin);
    s.setText(r, 1, chinese);
    s.setNumber(r, 2, r + 0.1234, QString());
  }
  const QByteArray bytes = Biff8Workbook(s, QStringLiteral("Sheet1"));
  ASSERT_GT(bytes.size(), 128 * 512);  // more than one allocation-table sector
  QFile f(Path("big.xls"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  const ReadSheet back = ReadBack(Path("big.xls"));
  ASSERT_TRUE(back.error.isEmpty()) << qPrintable(back.error);
  ASSERT_EQ(back.rows, rows);
  for (int r = 0; r < rows; ++r) {
    ASSERT_EQ(back.at(r, 0).text, s.at(r, 0).text) << r;
    ASSERT_EQ(back.at(r, 1).text, s.at(r, 1).text) << r;
    ASSERT_EQ(back.at(r, 2).number, s.at(r, 2).number) << r;
  }
}

TEST_F(ExportTest, CsvReadsBackWithTheSameTexts) {
  const Sheet s = SampleSheet();
  QString error;
  ASSERT_TRUE(ExportSheet(s, Path("t.csv"), ExportFormat::Csv, 2, 1, &error));
  EXPECT_TRUE(FileBytes(Path("t.csv")).startsWith("\xEF\xBB\xBF"));
  const ReadSheet back = ReadBack(Path("t.csv"));
  ASSERT_TRUE(back.error.isEmpty()) << qPrintable(back.error);
  ASSERT_EQ(back.rows, s.rows());
  for (int r = 0; r < s.rows(); ++r)
    for (int c = 0; c < s.columns(); ++c) EXPECT_EQ(back.at(r, c).text, s.at(r, c).text);
}

// Inverter IDs that read as numbers (8E01 as 80, 4E10 as 4E+10) come back from the
// spreadsheet program's default CSV import as written; the other texts and the numbers stay
// plain for scripts.
TEST_F(ExportTest, CsvIdsComeBackAsWrittenFromTheSpreadsheetProgram) {
  const QStringList ids = {"8E01", "2E05", "4E10", "2001", "4A02"};
  Sheet s(ids.size() + 1, 2);
  s.setText(0, 0, QStringLiteral("ID"));
  s.setText(0, 1, QStringLiteral("kWh"));
  for (int r = 0; r < ids.size(); ++r) {
    s.setText(r + 1, 0, ids[r]);
    s.setNumber(r + 1, 1, r + 0.5, QString::number(r + 0.5));
  }
  QString error;
  ASSERT_TRUE(ExportSheet(s, Path("ids.csv"), ExportFormat::Csv, 2, 1, &error));
  const QByteArray bytes = FileBytes(Path("ids.csv"));
  EXPECT_TRUE(bytes.contains("\r\n2001,3.5"));
  EXPECT_TRUE(bytes.contains("\r\n4A02,4.5"));
  QDir(dir.path()).mkdir("out");
  const QString csv = ConvertWithSpreadsheet(Path("ids.csv"), Path("out"), &error);
  ASSERT_FALSE(csv.isEmpty()) << qPrintable(error);
  const ReadSheet back = ReadBack(csv);
  ASSERT_TRUE(back.error.isEmpty()) << qPrintable(back.error);
  for (int r = 0; r < ids.size(); ++r) {
    EXPECT_EQ(back.at(r + 1, 0).text, ids[r]);
    EXPECT_EQ(back.at(r + 1, 1).text, QString::number(r + 0.5));
  }
}

// The spreadsheet program opens the workbook: texts, merged header text and numbers as
// it shows them.
TEST_F(ExportTest, SpreadsheetProgramOpensTheWorkbook) {
  Sheet s(4, 4);
  s.setText(0, 0, QStringLiteral("序号"), true);
  s.merges << SheetMerge{0, 1, 0, 0};
  s.setText(0, 1, QStringLiteral("2024-03"), true);
  s.merges << SheetMerge{0, 0, 1, 3};
  for (int c = 1; c < 4; ++c) s.setNumber(1, c, c, QString::number(c), true);
  s.setText(2, 0, QStringLiteral("發電 A1B2"));
  s.setNumber(2, 1, 1.2345, QStringLiteral("1.2345"));
  s.setNumber(2, 2, 12345.6789, QStringLiteral("12345.6789"));
  s.setNumber(2, 3, 31, QStringLiteral("31"));
  s.setText(3, 0, QStringLiteral("合计"));
  s.setNumber(3, 3, 0.0001, QStringLiteral("0.0001"));
  QString error;
  ASSERT_TRUE(ExportSheet(s, Path("lo.xls"), ExportFormat::Xls, 2, 1, &error));
  QDir(dir.path()).mkdir("out");
  const QString csv = ConvertWithSpreadsheet(Path("lo.xls"), Path("out"), &error);
  ASSERT_FALSE(csv.isEmpty()) << qPrintable(error);
  const ReadSheet back = ReadBack(csv);
  ASSERT_TRUE(back.error.isEmpty()) << qPrintable(back.error);
  ASSERT_EQ(back.rows, 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(back.at(r, c).text, s.at(r, c).text) << r << "," << c;
}

TEST_F(ExportTest, FormatFollowsTheExtension) {
  const struct {
    const char* name;
    ExportFormat format;
  } cases[] = {{"a.xls", ExportFormat::Xls},   {"b.XLS", ExportFormat::Xls},
               {"c.csv", ExportFormat::Csv},   {"d.Csv", ExportFormat::Csv},
               {"e.xlsx", ExportFormat::None}, {"f", ExportFormat::None}};
  for (const auto& c : cases) EXPECT_EQ(ExportFormatOf(c.name), c.format) << c.name;
}

// A failed export leaves the old file as it was and no temporary file behind; a
// successful one replaces it.
TEST_F(ExportTest, ExistingFileIsReplacedOnlyByACompleteExport) {
  const QString target = Path("old.xls");
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("previous contents");
  f.close();
  QString error;
  EXPECT_FALSE(ExportSheet(Sheet(70000, 1), target, ExportFormat::Xls, 0, 0, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(
      ExportSheet(SampleSheet(), Path("missing/dir/x.xls"), ExportFormat::Xls, 0, 0, &error));
  EXPECT_EQ(FileBytes(target), QByteArray("previous contents"));

  ASSERT_TRUE(ExportSheet(SampleSheet(), target, ExportFormat::Xls, 0, 0, &error));
  EXPECT_TRUE(FileBytes(target).startsWith("\xD0\xCF\x11\xE0"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.xls"});
}

// Every file in a folder, hidden ones too: no temporary file may stay behind.
QStringList AllFiles(const QString& folder) {
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A sheet whose workbook and CSV text are each larger than one page of the disk.
Sheet SeveralPagesSheet() {
  Sheet s(300, 4);
  for (int r = 0; r < s.rows(); ++r) {
    s.setText(r, 0, QStringLiteral("inverter %1").arg(r));
    for (int c = 1; c < s.columns(); ++c)
      s.setNumber(r, c, r * c + 0.25, QString::number(r * c + 0.25));
  }
  return s;
}

// A full disk fails the export with its reason, whether no byte or only part of the file
// fits: no file is made, an old one stays as it was, and no temporary file stays behind.
// With room again, the same export opens in a real reader.
TEST(SaveReplacingTest, AFullDiskFailsAndLeavesNoFileBehind) {
  test::SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << qPrintable(disk.why());
  const QString old = disk.filePath("old.xls");
  QString error;
  ASSERT_TRUE(SaveReplacing(old, "previous contents", &error)) << qPrintable(error);
  const Sheet sheet = SeveralPagesSheet();
  for (const qint64 leave : {qint64(0), qint64(4096)}) {
    SCOPED_TRACE(leave);
    ASSERT_TRUE(disk.Fill(leave, &error)) << qPrintable(error);
    for (const auto& [name, format] :
         {std::pair{"new.xls", ExportFormat::Xls}, std::pair{"new.csv", ExportFormat::Csv},
          std::pair{"old.xls", ExportFormat::Xls}}) {
      SCOPED_TRACE(name);
      error.clear();
      EXPECT_FALSE(ExportSheet(sheet, disk.filePath(name), format, 0, 0, &error));
      EXPECT_EQ(error, qt_error_string(ENOSPC));
      EXPECT_EQ(AllFiles(disk.path()), (QStringList{"filler", "old.xls"}));
      EXPECT_EQ(FileBytes(old), QByteArray("previous contents"));
    }
  }
  ASSERT_TRUE(QFile::remove(disk.filePath("filler")));
  ASSERT_TRUE(ExportSheet(sheet, old, ExportFormat::Xls, 0, 0, &error)) << qPrintable(error);
  const ReadSheet back = ReadBack(old);
  ASSERT_TRUE(back.error.isEmpty()) << qPrintable(back.error);
  EXPECT_EQ(back.rows, sheet.rows());
  EXPECT_EQ(back.at(299, 3).number, 299 * 3 + 0.25);
  EXPECT_EQ(AllFiles(disk.path()), QStringList{"old.xls"});
}

// Where no temporary file can be made beside the target (here a read-only disk), the save
// fails with that reason and never falls back to writing over the target in place.
TEST(SaveReplacingTest, NoTemporaryFileNoSave) {
  test::SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << qPrintable(disk.why());
  const QString old = disk.filePath("old.csv");
  QString error;
  ASSERT_TRUE(SaveReplacing(old, "previous contents", &error)) << qPrintable(error);
  ASSERT_TRUE(disk.MakeReadOnly(&error)) << qPrintable(error);
  EXPECT_FALSE(SaveReplacing(old, "new contents", &error));
  EXPECT_EQ(error,
            "cannot make a temporary file in " + disk.path() + ": " + qt_error_string(EROFS));
  EXPECT_EQ(FileBytes(old), QByteArray("previous contents"));
}

// A link to /dev/full: the device is written in place and refuses, so the save fails; the
// link and the device stay what they were (never a file renamed over the device node).
TEST(SaveReplacingTest, ALinkToDevFullFails) {
  ASSERT_TRUE(test::DevFullIsTheDevice()) << "/dev/full is not the device before the test";
  QTemporaryDir dir;
  const QString link = dir.filePath("full.xls");
  ASSERT_TRUE(QFile::link("/dev/full", link));
  QString error;
  EXPECT_FALSE(SaveReplacing(link, QByteArray(20000, 'x'), &error));
  EXPECT_EQ(error, qt_error_string(ENOSPC));
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), "/dev/full");
  EXPECT_TRUE(test::DevFullIsTheDevice());
  EXPECT_EQ(AllFiles(dir.path()), QStringList{"full.xls"});
  if (!test::DevFullIsTheDevice()) {
    EXPECT_TRUE(test::RestoreDevFull());
  }
}

// A link to a regular file stays a link: the file it names is replaced, with its
// permissions. A link to a pipe gets the bytes in place, all of them. A folder is refused.
TEST(SaveReplacingTest, LinksPipesAndFolders) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("real");
  const QString real = dir.filePath("real/target.xls");
  QString error;
  ASSERT_TRUE(SaveReplacing(real, "old", &error)) << qPrintable(error);
  ASSERT_TRUE(QFile::setPermissions(
      real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
  ASSERT_TRUE(QFile::link("real/target.xls", dir.filePath("link.xls")));  // relative
  ASSERT_TRUE(SaveReplacing(dir.filePath("link.xls"), "new contents", &error)) << qPrintable(error);
  EXPECT_TRUE(QFileInfo(dir.filePath("link.xls")).isSymLink());
  EXPECT_EQ(FileBytes(real), QByteArray("new contents"));
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(AllFiles(dir.path()), (QStringList{"link.xls", "real"}));
  EXPECT_EQ(AllFiles(dir.filePath("real")), QStringList{"target.xls"});

  // A new file through a link that names none yet is made where the link points.
  ASSERT_TRUE(QFile::link(dir.filePath("real/made.csv"), dir.filePath("dangling.csv")));
  ASSERT_TRUE(SaveReplacing(dir.filePath("dangling.csv"), "made", &error)) << qPrintable(error);
  EXPECT_TRUE(QFileInfo(dir.filePath("dangling.csv")).isSymLink());
  EXPECT_EQ(FileBytes(dir.filePath("real/made.csv")), QByteArray("made"));

  const QString pipe = dir.filePath("pipe.xls");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(pipe, dir.filePath("to-pipe.xls")));
  const QByteArray contents = Biff8Workbook(SeveralPagesSheet(), QStringLiteral("Sheet1"));
  // The read end is open before the save starts, so its open does not wait; the bytes fit
  // in the pipe's buffer, so nor does its write.
  ASSERT_LT(contents.size(), 65536);
  QFile readEnd;
  const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(readEnd.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
  const bool written = SaveReplacing(dir.filePath("to-pipe.xls"), contents, &error);
  const QByteArray received = readEnd.readAll();
  EXPECT_TRUE(written) << qPrintable(error);
  EXPECT_EQ(received, contents);
  EXPECT_TRUE(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());  // still the pipe

  EXPECT_FALSE(SaveReplacing(dir.filePath("real"), "x", &error));
  EXPECT_EQ(error, qt_error_string(EISDIR));
  EXPECT_FALSE(SaveReplacing(dir.filePath("missing/x.xls"), "x", &error));
  EXPECT_TRUE(error.contains("does not exist")) << qPrintable(error);
}

}  // namespace
}  // namespace qzm
