// The tile grid: layout arithmetic, selection by clicks, the status request a click asks the
// station for, and single-cell repaints.
#include "UiFakes.h"
#include "ui/main/InverterGrid.h"
#include "ui/main/TSimpleGraphicCell.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

// Checks how the tile grid turns 1-based inverter slots into cells and how selection reacts to
// layout, mouse and keys. The fixture fills the shared state, sizes the grid and lays it out;
// tests then drive it through synthetic input and read back the selected cell, the selected
// inverter ID and the status requests recorded by the fake actions. Slots run row by row: with 10
// columns, slot 999 lands in column 998 mod 10 + 1 = 9, row 998 div 10 + 1 = 100. Zero columns
// yield cell 0, 0.
TEST(GridLayout, SlotsMapToCellsAndBack) {
  struct Case {
    int slot, C, col, row;
  } cases[] = {{999, 10, 9, 100}, {10, 10, 10, 1}, {11, 10, 1, 2}, {1, 1, 1, 1}, {7, 0, 0, 0}};
  for (const Case& c : cases) {
    int col = -1, row = -1;
    InverterGrid::SlotToCell(c.slot, c.C, &col, &row);
    EXPECT_EQ(col, c.col) << c.slot << "/" << c.C;
    EXPECT_EQ(row, c.row) << c.slot << "/" << c.C;
  }
  EXPECT_EQ(InverterGrid::RowCount(999, 10), 100);
  EXPECT_EQ(InverterGrid::RowCount(3, 10), 1);
  EXPECT_EQ(InverterGrid::RowCount(0, 10), 0);
}

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.ModemID = QStringLiteral("12345678");
    actions.connected = true;
  }
  // Width 790 gives (790-20) div 75 = 10 columns and a margin column of 10.
  void Build(int count, int width = 790) {
    for (int k = 1; k <= count; ++k)
      SetInverter(state, k, QString::number(0x2000 + k, 16).toUpper(), StatusOn);
    grid.resize(width, 500);
    grid.SetList();
  }
  void Click(int slot) {
    int col = 0, row = 0;
    InverterGrid::SlotToCell(slot, grid.colCount(), &col, &row);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(col, row).center());
  }

  // The grid's two roles: the link's state and the status request of a click.
  struct GridActions : FakeLinkControl, FakeInverterCommands {};

  SharedState state;
  SelectionState selection;
  GridActions actions;
  InverterGrid grid{state, selection, actions, actions, PlainPower()};
};

TEST_F(GridTest, LayoutCentresColumnsAndSelectsSlotOne) {
  Build(999);
  EXPECT_EQ(grid.colCount(), 10);
  EXPECT_EQ(grid.rowCount(), 100);
  EXPECT_EQ(grid.fixedColWidth(), 10);
  EXPECT_EQ(grid.selectedCol(), 1);
  EXPECT_EQ(grid.selectedRow(), 1);
  EXPECT_EQ(selection.CurSelMIID, QStringLiteral("2001"));

  // (60-20) div 75 is 0, which is raised to 1, so each of the 999 inverters gets its own row.
  grid.resize(60, 500);  // narrower than one tile: still one column
  grid.SetList();
  EXPECT_EQ(grid.colCount(), 1);
  EXPECT_EQ(grid.rowCount(), 999);

  grid.resize(900, 500);  // (900-20) div 75 = 11, margin (900-825-20) div 2 = 27
  grid.SetList();
  EXPECT_EQ(grid.colCount(), 11);
  EXPECT_EQ(grid.fixedColWidth(), 27);
}

TEST_F(GridTest, NoInvertersOrFirstRunBuildsNothing) {
  Build(0);
  EXPECT_EQ(grid.colCount(), 0);
  EXPECT_TRUE(selection.CurSelMIID.isEmpty());

  state.bFirstRun = true;
  Build(5);
  EXPECT_EQ(grid.colCount(), 0);
}

TEST_F(GridTest, SelectScrollsTheTileRowToTheTop) {
  Build(999);
  // Slot 505 sits in row 504 div 10 + 1 = 51, which becomes the top row.
  grid.SetListSelect(505);
  EXPECT_EQ(grid.topRow(), 51);
  EXPECT_EQ(selection.CurSelMIID, state.slot(505).InverterID);
  grid.SetListSelect(1000);  // beyond the list: ignored
  EXPECT_EQ(selection.CurSelMIID, state.slot(505).InverterID);
  // Slot 0 is the way to deselect: it clears both the ID and the cell, unlike a number past the
  // end.
  grid.SetListSelect(0);
  EXPECT_TRUE(selection.CurSelMIID.isEmpty());
  EXPECT_EQ(grid.selectedCol(), 0);
}

// The station decides whether the status read may go (its own tests check when): the grid
// asks for every clicked tile, and a refused read has still selected it.
TEST_F(GridTest, ClickSelectsAndAsksTheStationForTheStatus) {
  Build(12);
  for (CommandOutcome outcome :
       {CommandOutcome::Queued, CommandOutcome::NotConnected, CommandOutcome::OutsideHours}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    actions.outcome = outcome;
    actions.asked.clear();
    Click(12);
    EXPECT_EQ(selection.CurSelMIID, QStringLiteral("200C"));
    EXPECT_EQ(grid.selectedCol(), 2);
    EXPECT_EQ(grid.selectedRow(), 2);
    EXPECT_EQ(actions.asked, QStringList{QStringLiteral("status 200C")});
    Click(1);
  }
}

TEST_F(GridTest, ClickOnNullTileOrPastTheListClearsSelection) {
  Build(12);
  state.slot(5).InverterStatus = StatusNull;
  Click(3);
  ASSERT_EQ(selection.CurSelMIID, QStringLiteral("2003"));
  Click(5);
  EXPECT_TRUE(selection.CurSelMIID.isEmpty());
  EXPECT_EQ(grid.selectedCol(), 0);
  EXPECT_TRUE(actions.asked.size() == 1);  // only the click on slot 3 asked

  Click(3);
  // Slot 15 would be row 2, column 5: no inverter there.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(5, 2).center());
  EXPECT_TRUE(selection.CurSelMIID.isEmpty());
  EXPECT_EQ(grid.selectedCol(), 0);
}

TEST_F(GridTest, PressOnOneTileAndReleaseOnAnotherSelectsThePressedOne) {
  Build(12);
  int col3 = 0, row3 = 0, col7 = 0, row7 = 0;
  InverterGrid::SlotToCell(3, grid.colCount(), &col3, &row3);
  InverterGrid::SlotToCell(7, grid.colCount(), &col7, &row7);
  QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(col3, row3).center());
  QTest::mouseMove(grid.viewport(), grid.CellRect(col7, row7).center());
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(col7, row7).center());
  EXPECT_EQ(selection.CurSelMIID, QStringLiteral("2003"));
  EXPECT_EQ(grid.selectedCol(), col3);
  EXPECT_EQ(grid.selectedRow(), row3);
  EXPECT_EQ(actions.asked, QStringList{QStringLiteral("status 2003")});
}

TEST_F(GridTest, ArrowKeysSelectOnlyTilesThatShowAnInverter) {
  Build(12);
  state.slot(3).InverterStatus = StatusNull;
  QTest::keyClick(&grid, Qt::Key_Right);
  EXPECT_EQ(selection.CurSelMIID, QStringLiteral("2002"));
  EXPECT_EQ(grid.selectedCol(), 2);
  QTest::keyClick(&grid, Qt::Key_Right);  // a Null tile: refused
  EXPECT_TRUE(selection.CurSelMIID.isEmpty());
  EXPECT_EQ(grid.selectedCol(), 2);
  QTest::keyClick(&grid, Qt::Key_Down);  // slot 12
  EXPECT_EQ(selection.CurSelMIID, QStringLiteral("200C"));
  QTest::keyClick(&grid, Qt::Key_Down);  // past the last row: nothing
  EXPECT_EQ(selection.CurSelMIID, QStringLiteral("200C"));
  EXPECT_TRUE(actions.asked.isEmpty());  // keys never ask the inverters
}

TEST_F(GridTest, DoubleClickRequestsTheChartWindow) {
  Build(12);
  int requests = 0;
  QObject::connect(&grid, &InverterGrid::chartWindowRequested, [&] { ++requests; });
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(4, 1).center());
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(selection.CurSelMIID, QStringLiteral("2004"));
  // Row 2, column 5 would be slot 15 of 12, so no window is requested.
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(5, 2).center());
  EXPECT_EQ(requests, 1);
}

// Records the regions the viewport is asked to paint.
struct PaintSpy : QObject {
  QRegion painted;
  bool eventFilter(QObject*, QEvent* e) override {
    // Regions add up over several paint events, so a stray repaint of another cell would show in
    // the total.
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    // Lets the event go on to the viewport, which still paints itself.
    return false;
  }
};

// The answers of a frame are painted together: each marked tile once, nothing else, and each
// shows its record as it stands when the frame comes.
TEST_F(GridTest, MarkedTilesAreRepaintedTogetherAFrameLater) {
  Build(999);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.SetListSelect(1);  // showing re-laid the grid out and cleared the selection
  QApplication::processEvents();
  PaintSpy spy;
  grid.viewport()->installEventFilter(&spy);
  state.slot(13).InverterStatus = StatusOff;
  grid.RefreshSingle(13);
  state.slot(13).InverterStatus = StatusFault;  // a second answer in the same frame
  grid.RefreshSingle(13);
  grid.RefreshSingle(22);
  grid.RefreshSingle(995);  // rows below the view: nothing to paint
  ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.RepaintDue() && !spy.painted.isEmpty(); }));
  EXPECT_EQ(spy.painted, QRegion(grid.CellRect(3, 2)) + grid.CellRect(2, 3));

  const QImage img = grid.viewport()->grab().toImage();
  const QRect cell = grid.CellRect(3, 2);
  EXPECT_EQ(QColor(img.pixel(cell.left() + 3, cell.top() + 50)), TSimpleGraphicCell::kFault);
  EXPECT_EQ(QColor(img.pixel(grid.CellRect(1, 1).left() + 3, grid.CellRect(1, 1).top() + 8)),
            TSimpleGraphicCell::kSelection);
  EXPECT_EQ(QColor(img.pixel(grid.CellRect(2, 1).left() + 3, grid.CellRect(2, 1).top() + 8)),
            TSimpleGraphicCell::kGridGray);

  grid.viewport()->removeEventFilter(&spy);
}

}  // namespace
}  // namespace qzm::test
