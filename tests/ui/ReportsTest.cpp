// The energy list window on real year files, its export read back by a real reader, and the
// About window; both opened the way the main window opens them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "Installation.h"
#include "UiFakes.h"
#include "core/Clock.h"
#include "core/Texts.h"
#include "core/health/PlantHealthSnapshot.h"
#include "storage/DataModule.h"
#include "storage/EnergyListReader.h"
#include "storage/InstallationPaths.h"
#include "support/DatabaseProbe.h"
#include "support/FullDisk.h"
#include "support/SheetReader.h"
#include "ui/main/TMainForm.h"
#include "ui/main/ToolBar.h"
#include "ui/main/TrayIcon.h"
#include "ui/reports/TAboutBox.h"
#include "ui/reports/TDetailForm.h"

namespace qzm::test {
namespace {

// Runs `act` on the next modal dialog once it is up (the dialog's own event loop calls it).
void OnNextModal(std::function<void(QWidget*)> act) {
  // Allocated on the heap because the watcher must live on after this function returns: callers
  // arm it first and open the dialog afterwards. It goes on ticking until some modal appears, so
  // each arming needs exactly one dialog to follow.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      // Stopped before `act` runs, because `act` may spin the event loop and a further tick would
      // then act on the same dialog again. `deleteLater` is used since the timer cannot be
      // destroyed inside its own signal.
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  timer->start();
}

// Answers the next message box with `button` and keeps its text.
void AnswerBox(QMessageBox::StandardButton button, QString* text,
               QMessageBox::StandardButton* defaultButton = nullptr) {
  // The lambda copies the pointers, not the strings, so the caller's variables must still exist
  // when the box comes up. The tests meet this because the click or `ExportTo` that follows
  // returns only after the box is closed. The text and default button are read before the click,
  // which ends the box.
  OnNextModal([=](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    if (text) *text = box->text();
    if (defaultButton) *defaultButton = box->standardButton(box->defaultButton());
    box->button(button)->click();
  });
}

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// alike. The callers compare with non-empty content, which makes a missing file fail the check.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One installation is built for the whole suite and each test works on copies of its files in a
// temporary folder of its own, so rows added by one test do not reach the next. The clock and the
// three rows from `SetUp` determine the row counts and sums that the tests expect.
class ReportsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    built_ = new QTemporaryDir;
    QString error;
    ASSERT_TRUE(BuildInstallation(built_->path(), &error)) << error.toStdString();
  }
  static void TearDownTestSuite() {
    delete built_;
    built_ = nullptr;
  }

  void SetUp() override {
    QFile::copy(built_->filePath("QZMRes.rcc"), home.filePath("QZMRes.rcc"));
    // `QFile::copy` does not create folders, so SysData has to exist before the database is copied
    // into it.
    QDir().mkpath(home.filePath("SysData"));
    QFile::copy(built_->filePath("SysData/QZMDETAIL.FDB"), home.filePath("SysData/QZMDETAIL.FDB"));
    state.iLanguage = 1;
    // A fixed time makes March 2024 the current month, which is the month the list opens for.
    clock.set(QDateTime(QDate(2024, 3, 20), QTime(12, 0)));
    // Built in order of dependence: the reader refers to `dm`, `actions` holds a plain pointer to
    // the reader, and the form refers to `actions`.
    dm = std::make_unique<TDM>(state, ReadInstallation(home.path()), ui);
    reader = std::make_unique<EnergyListReader>(state, *dm);
    actions.energy = reader.get();
    form = std::make_unique<TMainForm>(state, ReadStationConfig(home.path()), actions, clock,
                                       PlainPower());
    // March holds 1.25 + 0.5 = 1.75 over two inverters and April holds 2.0 from C3D4 alone, so
    // C3D4 has 2.5 for the year.
    Add("A1B2", QDateTime({2024, 3, 1}, {10, 0}), 1.25);
    Add("C3D4", QDateTime({2024, 3, 2}, {10, 0}), 0.5);
    Add("C3D4", QDateTime({2024, 4, 2}, {10, 0}), 2.0);
  }
  void TearDown() override {
    // Torn down in reverse of `SetUp`, so the form is gone before the reader and database it can
    // reach. The deferred deletes are delivered by hand because no event loop runs between tests;
    // windows waiting for deletion would otherwise outlive the reader.
    form.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reader.reset();
    dm.reset();
  }

  // Writes straight into the history table, with the year of `at` choosing the file: all three
  // rows of `SetUp` land in the 2024 one.
  void Add(const QString& id, const QDateTime& at, double kwh) {
    QueryRows(dm->OpenYearFile(at.date().year()),
              "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)",
              {id, at, kwh});
  }

  // Through the tool-bar button "Generating List".
  TDetailForm* Open() {
    QTest::mouseClick(form->toolBar->btnkWhList, Qt::LeftButton);
    TDetailForm* list = form->energyList();
    // A fatal assertion cannot be used in a function that returns a value, so a null window is
    // only recorded here and the callers stop on it themselves.
    EXPECT_NE(list, nullptr);
    return list;
  }

  static QTemporaryDir* built_;
  // Declared ahead of the objects that use its files; members are destroyed in reverse order, so
  // the folder is removed after them.
  QTemporaryDir home;
  SharedState state;
  Clock clock;
  RecordingUi ui;
  FakeActions actions;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<EnergyListReader> reader;
  std::unique_ptr<TMainForm> form;
};

QTemporaryDir* ReportsTest::built_ = nullptr;

TEST_F(ReportsTest, OpensForTheCurrentMonthAndRefreshesTheOpenWindow) {
  TDetailForm* list = Open();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->objectName(), "DetailForm");
  EXPECT_EQ(list->windowTitle(), "Generating List");
  EXPECT_EQ(list->cmbYearList->currentText(), "2024");
  EXPECT_EQ(list->cmbMonthList->currentText(), "3");
  EXPECT_EQ(list->cmbYearList->count(), 41);
  // Twelve months and the blank entry at index 0, which stands for the whole year.
  EXPECT_EQ(list->cmbMonthList->count(), 13);
  // Row number, inverter ID, 31 days and the subtotal make 34 columns. Two heading rows, two
  // inverters and the total make 5 rows, so inverter data starts at row 2 and day d is in column d
  // + 1.
  ASSERT_EQ(list->DataList->columnCount(), 34);
  ASSERT_EQ(list->DataList->rowCount(), 5);
  EXPECT_EQ(list->DataList->item(0, 2)->text(), "2024-03");
  EXPECT_EQ(list->DataList->columnSpan(0, 2), 31);
  EXPECT_EQ(list->DataList->rowSpan(0, 0), 2);
  EXPECT_EQ(list->DataList->item(2, 1)->text(), "A1B2");
  EXPECT_EQ(list->DataList->item(4, 33)->text(), "1.75");
  EXPECT_EQ(list->DataList->rowHeight(2), 20);

  // The operator picks another layout; the next opening brings the same window back to
  // the current month.
  list->cmbYearList->setCurrentIndex(list->cmbYearList->findText("2024"));
  // With the month blank the columns are the months: number, ID, 12 months and subtotal, 15 in
  // all.
  list->cmbMonthList->setCurrentIndex(0);
  QTest::mouseClick(list->btnkWhList, Qt::LeftButton);
  EXPECT_EQ(list->DataList->columnCount(), 15);
  EXPECT_EQ(list->ListMonth, 0);
  clock.set(QDateTime(QDate(2024, 4, 3), QTime(9, 0)));
  form->OpenEnergyList();
  EXPECT_EQ(form->energyList(), list);
  EXPECT_EQ(list->cmbMonthList->currentText(), "4");
  // April has 30 days, so 2 + 30 + 1 = 33 columns.
  EXPECT_EQ(list->DataList->columnCount(), 33);
  EXPECT_EQ(list->DataList->rowCount(), 4);  // only C3D4 has April rows

  // Esc closes and frees the window; the next opening makes a new one.
  QTest::keyClick(list, Qt::Key_Escape);
  // Closing only schedules the deletion. Without this call the window would still exist when
  // `energyList()` is checked on the next line.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(form->energyList(), nullptr);
  EXPECT_NE(Open(), nullptr);
}

TEST_F(ReportsTest, BlankYearResetsTheMonthAndListsTheYears) {
  TDetailForm* list = Open();
  ASSERT_TRUE(list);
  list->cmbYearList->setCurrentIndex(0);
  EXPECT_EQ(list->cmbMonthList->currentIndex(), 0);
  // A month chosen with a blank year still gives the years layout.
  list->cmbMonthList->setCurrentIndex(5);
  QTest::mouseClick(list->btnkWhList, Qt::LeftButton);
  EXPECT_EQ(list->ListYear, 0);
  // Number, ID, the nine years 2016 to 2024 and the subtotal make 12 columns. 2024 is therefore in
  // column 2 + 8 = 10, where C3D4 in row 3 shows 0.5 + 2.0 = 2.5.
  ASSERT_EQ(list->DataList->columnCount(), 2024 - 2012);
  EXPECT_EQ(list->DataList->item(0, 2)->text(), "2016");
  EXPECT_EQ(list->DataList->item(3, 10)->text(), "2.5");
}

TEST_F(ReportsTest, UnreadableYearFileWarnsAndLaterLoadsStillRun) {
  TDetailForm* list = Open();
  ASSERT_TRUE(list);
  const QString file = home.filePath("Data/2019.fdb");
  QDir().mkpath(home.filePath("Data"));
  QFile damaged(file);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write(QByteArray(4096, 'x'));
  damaged.close();
  list->cmbYearList->setCurrentIndex(list->cmbYearList->findText("2019"));
  QString text;
  // Armed before the click, because the click does not return until the warning has been answered.
  AnswerBox(QMessageBox::Ok, &text);
  QTest::mouseClick(list->btnkWhList, Qt::LeftButton);
  EXPECT_TRUE(text.contains("2019.fdb")) << text.toStdString();
  // The flag must be cleared on the failure path too; the load of 2024 below confirms that the
  // window still works after the error.
  EXPECT_FALSE(list->bLoading);
  EXPECT_EQ(list->DataList->columnCount(), 34);  // the table keeps what it had
  list->cmbYearList->setCurrentIndex(list->cmbYearList->findText("2024"));
  list->cmbMonthList->setCurrentIndex(0);
  QTest::mouseClick(list->btnkWhList, Qt::LeftButton);
  EXPECT_EQ(list->DataList->columnCount(), 15);
}

TEST_F(ReportsTest, ExportAsksBeforeReplacingAndWritesTheTable) {
  state.iLanguage = 2;  // Chinese captions in the workbook
  TDetailForm* list = Open();
  ASSERT_TRUE(list);
  const QString target = home.filePath("list.xls");
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("kept as it was");
  old.close();

  const auto choose = [&](const QString& path) {
    // `path` is captured by value because the lambda runs after `choose` has returned, when a
    // reference to its argument, such as the temporary string passed further down, could be
    // dangling.
    OnNextModal([path](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->nameFilters().constFirst(), "Excel files (*.xls)");
      dialog->selectFile(path);
      // `QFileDialog` declares `accept` as protected. The call through the base class is allowed
      // and, being virtual, still runs the file dialog's own version.
      static_cast<QDialog*>(dialog)->accept();  // through the public slot
    });
  };

  // No (the default) leaves the file byte for byte.
  QString question;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  // Both watchers are armed before the click, in the order their dialogs appear. A watcher takes
  // whichever modal is active, so arming them the other way round could hand the file dialog to
  // the message box code.
  choose(target);
  AnswerBox(QMessageBox::No, &question, &defaultButton);
  QTest::mouseClick(list->btnExport, Qt::LeftButton);
  EXPECT_EQ(question, LangText(state, Txt::AskOverwrite));
  EXPECT_EQ(defaultButton, QMessageBox::No);
  EXPECT_EQ(FileBytes(target), QByteArray("kept as it was"));

  // Yes replaces it with the table.
  choose(target);
  AnswerBox(QMessageBox::Yes, nullptr);
  QTest::mouseClick(list->btnExport, Qt::LeftButton);
  const ReadSheet back = ReadBack(target);
  ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
  const Sheet& table = list->table();
  // The sizes are asserted first so that the cell checks below address the same grid as the
  // window's table.
  ASSERT_EQ(back.rows, table.rows());
  ASSERT_EQ(back.columns, table.columns());
  EXPECT_EQ(back.at(0, 0).text, LangText(state, Txt::RowNumber));
  EXPECT_EQ(back.at(4, 1).text, LangText(state, Txt::Total));
  EXPECT_EQ(back.at(0, 33).text, LangText(state, Txt::Subtotal));
  EXPECT_EQ(back.at(0, 2).text, "2024-03");
  // Row 1 holds the day numbers; column 32 is the last day of March.
  EXPECT_EQ(back.at(1, 32).number, 31);
  EXPECT_EQ(back.at(2, 2).number, 1.25);
  EXPECT_EQ(back.at(4, 33).number, 1.75);
  EXPECT_EQ(back.merged.size(), table.merges.size());

  // A write that fails says so in a message box.
  QString failure;
  AnswerBox(QMessageBox::Ok, &failure);
  // Calling `ExportTo` directly skips the file dialog, so one watcher for the failure box is
  // enough. The write cannot succeed because the parent folder does not exist.
  EXPECT_FALSE(list->ExportTo(home.filePath("no/such/folder/x.xls")));
  EXPECT_TRUE(failure.contains("x.xls")) << failure.toStdString();

  // A new file without an extension takes the chosen type's; no question.
  choose(home.filePath("fresh"));
  QTest::mouseClick(list->btnExport, Qt::LeftButton);
  // Reading fresh.xls also proves that the extension was added, since a missing file would give no
  // bytes to match.
  EXPECT_TRUE(FileBytes(home.filePath("fresh.xls")).startsWith("\xD0\xCF\x11\xE0"));
}

// An export that the disk or the device refuses says so with the reason, through the
// dialog as through ExportTo; no file is left, and a link to /dev/full stays a link to the
// device.
// The station's judgement ends the list and its export in two columns; the list read before
// any judgement has none.
TEST_F(ReportsTest, HealthColumnsFollowTheStationsJudgement) {
  PlantHealthSnapshot health;
  health.judged = true;
  InverterHealth low;
  low.id = "A1B2";
  low.cls = HealthClass::Low;
  low.judgedDays = 3;
  low.ratio = 0.714;
  health.inverters = {low};
  // The judgement has to reach the form before the list is opened, because the list takes its
  // columns when it is read.
  form->ShowHealth(health);
  TDetailForm* list = Open();
  ASSERT_TRUE(list);
  // The 34 columns of March plus the two for health, which come after the subtotal so that columns
  // 0 to 33 keep their places.
  ASSERT_EQ(list->DataList->columnCount(), 36);
  EXPECT_EQ(list->DataList->item(0, 34)->text(), LangText(state, Txt::EnergyHealthColumn));
  EXPECT_EQ(list->DataList->item(0, 35)->text(), LangText(state, Txt::EnergyToPeersColumn));
  EXPECT_EQ(list->DataList->item(2, 34)->text(), "low");
  // The ratio 0.714 is shown as a whole percentage without a sign.
  EXPECT_EQ(list->DataList->item(2, 35)->text(), "71");
  EXPECT_EQ(list->DataList->item(4, 33)->text(), "1.75") << "the total stays in its place";

  const QString target = home.filePath("list.csv");
  ASSERT_TRUE(list->ExportTo(target));
  const QStringList lines = QString::fromUtf8(FileBytes(target)).split(QLatin1Char('\n'));
  // Guards the access to `lines[2]`, the first inverter after the two heading lines.
  ASSERT_GT(lines.size(), 2);
  EXPECT_TRUE(lines[2].contains("A1B2")) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].contains("low")) << lines[2].toStdString();
}

TEST_F(ReportsTest, ExportOntoAFullDiskSaysWhy) {
  TDetailForm* list = Open();
  ASSERT_TRUE(list);
  // Checked before anything is written, so that a failure further down can be put down to the
  // export and not to an earlier state of the machine.
  ASSERT_TRUE(DevFullIsTheDevice()) << "/dev/full is not the device before the test";
  const QString link = home.filePath("full.xls");
  ASSERT_TRUE(QFile::link("/dev/full", link));
  QString failure;
  AnswerBox(QMessageBox::Ok, &failure);
  EXPECT_FALSE(list->ExportTo(link));
  // The message names the path that was asked for, the link, and not the device it points to.
  EXPECT_EQ(failure, link + "\nNo space left on device");
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), "/dev/full");
  EXPECT_TRUE(DevFullIsTheDevice());
  // Restores the device if the export replaced it, so that the damage does not spread to whatever
  // uses /dev/full next.
  if (!DevFullIsTheDevice()) {
    EXPECT_TRUE(RestoreDevFull());
  }

  SmallDisk disk;
  // Skipping leaves the test here, but the checks on /dev/full above have already run.
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  QString error;
  ASSERT_TRUE(disk.Fill(0, &error)) << error.toStdString();
  const QString file = disk.filePath("list.xls");
  OnNextModal([file](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();
  });
  // The string still holds the first message; clearing it keeps that text from standing in for the
  // second one.
  failure.clear();
  AnswerBox(QMessageBox::Ok, &failure);
  QTest::mouseClick(list->btnExport, Qt::LeftButton);
  EXPECT_EQ(failure, file + "\nNo space left on device");
  // Hidden and system entries are listed as well, so a partial or temporary file left by the
  // failed export would show up beside the filler.
  EXPECT_EQ(QDir(disk.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"filler"});
}

TEST_F(ReportsTest, AboutBoxOpensOnceAndOkClosesIt) {
  form->show();
  form->toolBar->menuAbout->trigger();  // system menu
  TAboutBox* about = form->aboutBox();
  ASSERT_NE(about, nullptr);
  form->tray->menuTrayAbout->trigger();  // tray menu: the open one stays the only one
  EXPECT_EQ(form->aboutBox(), about);
  EXPECT_EQ(about->objectName(), "AboutBox");
  EXPECT_EQ(about->size(), QSize(728, 586));
  EXPECT_TRUE(about->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(about->windowTitle(), LangText(state, Txt::AboutSystem));
  EXPECT_EQ(about->lblHeader->text(), "[About]");
  EXPECT_EQ(about->btnOK->text(), LangText(state, Txt::Ok));
  EXPECT_FALSE(about->imgPicture->pixmap().isNull());
  EXPECT_FALSE(about->btnOK->icon().isNull());
  QTest::mouseClick(about->btnOK, Qt::LeftButton);
  // The box is freed by a deferred delete, which must be delivered before `aboutBox()` can return
  // null. From here on `about` points to a destroyed window and must be fetched again before use.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(form->aboutBox(), nullptr);

  // Esc closes it too.
  form->OpenAbout();
  about = form->aboutBox();
  ASSERT_NE(about, nullptr);
  QTest::keyClick(about, Qt::Key_Escape);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(form->aboutBox(), nullptr);
}

}  // namespace
}  // namespace qzm::test
