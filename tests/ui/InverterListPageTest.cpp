// The inverter list editor: cell validation, the tool buttons and the save that rebuilds the
// inverter table.
#include "UiFakes.h"
#include "core/Texts.h"
#include "ui/main/InverterListPage.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

class InverterListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.iLanguage = 1;
    page.edtModemID->setText(QStringLiteral("12345678"));
  }
  // As the operator leaves an edited ID cell.
  void Type(int row, const QString& text) {
    page.InverterIDList->item(row - 1, InverterListPage::kColID)->setText(text);
  }
  QString Id(int row) const { return page.cellText(row, InverterListPage::kColID); }
  QString T(int n) const { return LangText(state, n); }

  SharedState state;
  // The page's roles: dropping the link before a save, the save itself.
  struct ListActions : FakeLinkControl, FakeSetupActions {};

  ListActions actions;
  RecordingUi ui;
  InverterListPage page{state, actions, actions, ui, ui};
};

TEST_F(InverterListTest, ValidIdIsUpperCasedWithModelAndPatrol) {
  Type(1, QStringLiteral(" 4a07 "));
  EXPECT_EQ(Id(1), QStringLiteral("4A07"));
  EXPECT_EQ(page.cellText(1, InverterListPage::kColModel), QStringLiteral("ZEL-300"));
  EXPECT_EQ(page.cellText(1, InverterListPage::kColPatrol), QStringLiteral("Yes"));

  Type(2, QStringLiteral("E001"));  // model 7: kept as typed, the save refuses it
  EXPECT_EQ(Id(2), QStringLiteral("E001"));
  EXPECT_TRUE(page.cellText(2, InverterListPage::kColModel).isEmpty());
}

// Qt's warnings while a test runs.
QStringList* warnings = nullptr;
void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg && warnings) *warnings << text;
}

TEST_F(InverterListTest, TypedIdsAreCheckedAndEnterMovesDown) {
  QStringList seen;
  warnings = &seen;
  const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
  page.show();
  page.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  InverterIDTable* table = page.InverterIDList;
  table->setFocus();
  table->setCurrentCell(0, InverterListPage::kColID);
  for (const char* id : {"2a00", "c4ff"}) {
    QTest::keyClick(table, id[0]);  // the first key opens the editor
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, table);
    QTest::keyClicks(editor, QString::fromLatin1(id + 1));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }
  EXPECT_EQ(Id(1), QStringLiteral("2A00"));
  EXPECT_EQ(Id(2), QStringLiteral("C4FF"));
  EXPECT_EQ(page.cellText(2, InverterListPage::kColModel), QStringLiteral("ZEL-1200"));
  EXPECT_EQ(table->currentRow(), 2);
  EXPECT_EQ(table->currentColumn(), InverterListPage::kColID);
  qInstallMessageHandler(previous);
  warnings = nullptr;
  EXPECT_TRUE(seen.filter(QStringLiteral("commitData")).isEmpty()) << seen.join('\n').toStdString();
}

// A pasted list fills the ID column from the current row; what cannot be taken is named by
// the row number the operator sees, in a box and under the grid.
TEST_F(InverterListTest, PastedListFillsRowsAndNamesBadLines) {
  Type(1, QStringLiteral("2000"));
  page.InverterIDList->setCurrentCell(2, InverterListPage::kColID);
  QGuiApplication::clipboard()->setText(QStringLiteral("4a01\r\n\n2000\n12G4\n c4ff \n"));
  QTest::keyClick(page.InverterIDList, Qt::Key_V, Qt::ControlModifier);

  EXPECT_EQ(Id(3), QStringLiteral("4A01"));
  EXPECT_EQ(page.cellText(3, InverterListPage::kColPatrol), QStringLiteral("Yes"));
  EXPECT_EQ(Id(4), QStringLiteral("12G4"));  // kept as typed, for the save to refuse
  EXPECT_TRUE(page.cellText(4, InverterListPage::kColModel).isEmpty());
  EXPECT_EQ(Id(5), QStringLiteral("C4FF"));
  EXPECT_TRUE(Id(6).isEmpty());
  EXPECT_EQ(Id(1), QStringLiteral("2000"));
  const QString report =
      "No.1  2000: " + T(Txt::DuplicateId) + "\nNo.4  12G4: " + T(Txt::BadIdList);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, report);
  EXPECT_EQ(page.lblListNote->text(), report);
  EXPECT_FALSE(page.lblListNote->isHidden());

  page.btnSaveConnectClick();
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, T(Txt::BadIdAtLine) + "4");
}

// A paste past the last row counts the lines that found no room (they are not "invalid"),
// and a long list of problems is cut to a few lines, so the box and the note fit the screen.
TEST_F(InverterListTest, PasteBeyondTheLimitIsCountedAndTheReportStaysShort) {
  QStringList lines;
  for (int i = 0; i < 20; ++i) lines << QStringLiteral("Z%1").arg(i);  // 20 invalid lines
  for (int n = 1; n <= 1100; ++n)
    lines << QStringLiteral("%1").arg(0x2000 + n, 4, 16, QLatin1Char('0')).toUpper();
  page.InverterIDList->setCurrentCell(0, InverterListPage::kColID);
  QGuiApplication::clipboard()->setText(lines.join('\n'));
  QTest::keyClick(page.InverterIDList, Qt::Key_V, Qt::ControlModifier);

  ASSERT_EQ(ui.boxes.size(), 1u);
  const QStringList shown = ui.boxes[0].text.split('\n');
  EXPECT_EQ(shown.size(), InverterListPage::kShownProblems + 1);
  EXPECT_EQ(shown[InverterListPage::kShownProblems - 1], "...and 13 more.");
  EXPECT_EQ(shown.last(), "121 lines beyond the 999-inverter limit were not taken.");
  EXPECT_EQ(page.lblListNote->text(), ui.boxes[0].text);
  EXPECT_EQ(Id(999), QStringLiteral("23D3"));
}

// Pasted into a cell being edited, a list is still a list; one line stays a cell's text.
TEST_F(InverterListTest, ListPastedIntoAnOpenCellFillsTheRows) {
  page.show();
  page.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  InverterIDTable* table = page.InverterIDList;
  table->setFocus();
  table->setCurrentCell(1, InverterListPage::kColID);
  QTest::keyClick(table, Qt::Key_F2);  // opens the editor
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, table);
  QGuiApplication::clipboard()->setText(QStringLiteral("2a00\n2a01\n"));
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(Id(2), QStringLiteral("2A00"));
  EXPECT_EQ(Id(3), QStringLiteral("2A01"));
  EXPECT_EQ(QApplication::focusWidget(), table);  // the editor is closed

  table->setCurrentCell(5, InverterListPage::kColID);
  QTest::keyClick(table, Qt::Key_F2);
  editor = QApplication::focusWidget();
  QGuiApplication::clipboard()->setText(QStringLiteral("3b00"));
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Id(6), QStringLiteral("3B00"));
}

TEST_F(InverterListTest, DuplicateIdClearsTheRowAndLogs) {
  Type(1, QStringLiteral("2000"));
  Type(4, QStringLiteral("2000 "));
  EXPECT_EQ(ui.statusLog, QStringList{T(Txt::DuplicateId)});
  EXPECT_TRUE(Id(4).isEmpty());
  EXPECT_TRUE(page.cellText(4, InverterListPage::kColPatrol).isEmpty());
  EXPECT_EQ(Id(1), QStringLiteral("2000"));
  // Said on the page too, with the row that already holds it; the next good entry clears it.
  EXPECT_EQ(page.lblListNote->text(), "No.1  2000: " + T(Txt::DuplicateId));
  EXPECT_FALSE(page.lblListNote->isHidden());
  Type(4, QStringLiteral("2001"));
  EXPECT_TRUE(page.lblListNote->isHidden());

  // Clearing a filled cell equals every other empty row: the row is cleared and logged.
  Type(1, QString());
  EXPECT_EQ(ui.statusLog.size(), 2);
  EXPECT_TRUE(page.cellText(1, InverterListPage::kColModel).isEmpty());
}

TEST_F(InverterListTest, SaveHandsTheFilledRowsToTheStation) {
  Type(1, QStringLiteral("2000"));
  Type(3, QStringLiteral("2001"));
  page.TogglePatrol(3);
  page.setCellText(3, InverterListPage::kColGroup, QStringLiteral(" east roof "));
  page.edtModemID->setText(QStringLiteral("1234abcd"));
  page.btnSaveConnectClick();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(actions.savedModemId, QStringLiteral("1234ABCD"));
  ASSERT_EQ(actions.savedList.size(), 2u);
  EXPECT_EQ(actions.savedList[0].id, QStringLiteral("2000"));
  EXPECT_TRUE(actions.savedList[0].patrol);
  EXPECT_EQ(actions.savedList[1].id, QStringLiteral("2001"));
  EXPECT_FALSE(actions.savedList[1].patrol);
  EXPECT_EQ(actions.savedList[0].group, QString());
  EXPECT_EQ(actions.savedList[1].group, QStringLiteral("east roof"));
}

TEST_F(InverterListTest, RefusedSavesChangeNothing) {
  SetInverter(state, 1, QStringLiteral("2000"), StatusOn);
  state.ModemID = QStringLiteral("12345678");
  struct Case {
    const char* name;
    QString modem;
    int badRow;  // 0: list left empty
    QString text;
  } cases[] = {
      {"invalid modem", QStringLiteral("1200ABCD"), 1, T(Txt::BadModemId)},
      {"empty list", QStringLiteral("12345678"), 0, T(Txt::BadIdList)},
      {"invalid id in row 5 names line 5", QStringLiteral("12345678"), 5,
       T(Txt::BadIdAtLine) + "5"},
  };
  for (const Case& c : cases) {
    page.ClearList();
    ui.boxes.clear();
    page.edtModemID->setText(c.modem);
    if (c.badRow) {
      Type(1, QStringLiteral("2000"));
      Type(c.badRow, QStringLiteral("12G4"));
    }
    page.btnSaveConnectClick();
    ASSERT_EQ(ui.boxes.size(), 1u) << c.name;
    EXPECT_EQ(ui.boxes[0].caption, T(Txt::Error)) << c.name;
    EXPECT_EQ(ui.boxes[0].text, c.text) << c.name;
    EXPECT_EQ(state.MaxInverterNum, 1) << c.name;
    EXPECT_EQ(state.slot(1).InverterID, QStringLiteral("2000")) << c.name;
    EXPECT_FALSE(actions.calls.contains("saveInverterListAndConnect")) << c.name;
  }
}

// A failed write is reported in the log and in a box with the reason; a list saved before the
// settings asks for them.
TEST_F(InverterListTest, SaveOutcomesAreShown) {
  Type(1, QStringLiteral("2000"));
  actions.listResult = {false, QStringLiteral("the write was rolled back"), false};
  page.btnSaveConnectClick();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, T(Txt::ListSaveFailed) + "\nthe write was rolled back");
  EXPECT_EQ(ui.statusLog, QStringList{T(Txt::ListSaveFailed)});

  ui.boxes.clear();
  actions.listResult = {true, {}, true};
  page.btnSaveConnectClick();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, T(Txt::NotInitialised));
}

TEST_F(InverterListTest, DeleteRowTenOfTwelveMovesTheRestUp) {
  for (int r = 1; r <= 12; ++r) Type(r, QString::number(0x2000 + r, 16).toUpper());
  page.InverterIDList->setCurrentCell(9, InverterListPage::kColID);
  QTest::mouseClick(page.btnDeleteRow, Qt::LeftButton);
  EXPECT_EQ(page.InverterIDList->rowCount(), InverterListPage::kRows);
  EXPECT_EQ(Id(9), QStringLiteral("2009"));
  EXPECT_EQ(Id(10), QStringLiteral("200B"));
  EXPECT_EQ(Id(11), QStringLiteral("200C"));
  EXPECT_TRUE(Id(12).isEmpty());
  for (int r : {1, 10, 12, 999}) EXPECT_EQ(page.cellText(r, 0), QString::number(r));
}

TEST_F(InverterListTest, PatrolButtonsAndToggleSkipEmptyRows) {
  Type(1, QStringLiteral("2000"));
  Type(2, QStringLiteral("2001"));
  QTest::mouseClick(page.btnUnselectAll, Qt::LeftButton);
  EXPECT_EQ(page.cellText(1, 2), QStringLiteral("No"));
  EXPECT_EQ(page.cellText(2, 2), QStringLiteral("No"));
  EXPECT_TRUE(page.cellText(3, 2).isEmpty());
  QTest::mouseClick(page.btnSelectAll, Qt::LeftButton);
  EXPECT_EQ(page.cellText(2, 2), QStringLiteral("Yes"));
  page.TogglePatrol(2);
  EXPECT_EQ(page.cellText(2, 2), QStringLiteral("No"));
  page.setCellText(3, 2, QStringLiteral("Yes"));
  page.TogglePatrol(3);  // no ID: the mark goes
  EXPECT_TRUE(page.cellText(3, 2).isEmpty());
  QTest::mouseClick(page.btnClearList, Qt::LeftButton);
  EXPECT_TRUE(Id(1).isEmpty());
}

TEST_F(InverterListTest, CancelRefillsFromTheInverterTable) {
  SetInverter(state, 1, QStringLiteral("2000"), StatusOn);
  state.slot(1).PatrolFlag = false;
  state.slot(1).Group = QStringLiteral("west");
  state.ModemID = QStringLiteral("1234ABCD");
  Type(2, QStringLiteral("2001"));
  page.edtModemID->clear();
  page.btnCancelListClick();
  EXPECT_EQ(page.edtModemID->text(), QStringLiteral("1234ABCD"));
  EXPECT_EQ(Id(1), QStringLiteral("2000"));
  EXPECT_EQ(page.cellText(1, 2), QStringLiteral("No"));
  EXPECT_EQ(page.cellText(1, InverterListPage::kColGroup), QStringLiteral("west"));
  EXPECT_TRUE(Id(2).isEmpty());
}

// The list scrolled far down (to a pasted row, a bad ID the save named): Cancel puts the stored
// list back and shows it from its first row, not a screen of empty rows.
TEST_F(InverterListTest, CancelShowsTheListFromItsFirstRow) {
  for (int k = 1; k <= 5; ++k) SetInverter(state, k, QString::number(0x2000 + k, 16), StatusOn);
  page.resize(480, 400);
  page.show();
  QApplication::processEvents();
  page.InverterIDList->scrollToItem(page.InverterIDList->item(600, 0),
                                    QAbstractItemView::PositionAtTop);
  page.InverterIDList->horizontalScrollBar()->setValue(
      page.InverterIDList->horizontalScrollBar()->maximum());
  ASSERT_GT(page.InverterIDList->verticalScrollBar()->value(), 0);
  QTest::mouseClick(page.btnCancelList, Qt::LeftButton);
  EXPECT_EQ(page.InverterIDList->verticalScrollBar()->value(), 0);
  EXPECT_EQ(page.InverterIDList->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(page.InverterIDList->rowAt(0), 0);
  EXPECT_EQ(Id(1), QStringLiteral("2001"));
}

}  // namespace
}  // namespace qzm::test
