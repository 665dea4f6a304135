#pragma once
// The home page's grid of inverter tiles (DetailList): one equally sized cell per configured
// inverter in slot order, a fixed margin column and a 10-pixel fixed row, vertical scrolling
// by whole rows. Only the visible cells are painted. An answer marks its tile: the tiles
// marked within a frame are repainted together from the records, once per frame however
// many answers came (a repaint per answer cost more than the answer itself).

#include "SelectionState.h"
#include "core/CalibratedPower.h"
#include "core/SharedState.h"
#include "core/health/PlantHealthSnapshot.h"
#include "station/InverterCommands.h"
#include "station/LinkControl.h"

#include <QAbstractScrollArea>

#include <vector>

namespace qzm {

class CoalescedRefresh;

class InverterGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  InverterGrid(SharedState& state, SelectionState& selection, LinkControl& link,
               InverterCommands& commands, PowerOf power, QWidget* parent = nullptr);

  int GridCellWidth = 75;
  int GridCellHeight = 125;
  static constexpr int kFixedRowHeight = 10;
  // A frame of the screen: how long a marked tile may wait for its repaint.
  static constexpr int kFrameMs = 16;

  // Rebuilds the layout for MaxInverterNum and the current width, then selects slot 1.
  void SetList();
  // Empties the grid to one fixed cell.
  void SetListClear(int MN);
  // Makes slot iid the selected tile and scrolls its row to the top; 0 clears the selection.
  void SetListSelect(int iid);
  // Marks the tile of one slot for the next frame's repaint (the caller refreshes the panels).
  void RefreshSingle(int iid);
  // Whether a marked tile waits for its frame.
  bool RepaintDue() const { return !marked_.empty(); }
  // Clears the selected cell and the selected inverter.
  void ClearSelection();
  // The health mark of each tile (slots in list order; an inverter the snapshot does not know
  // is not marked). Repaints the tiles whose mark changed.
  void SetHealth(const PlantHealthSnapshot& health);
  HealthClass HealthOf(int slot) const;

  // Geometry (columns and rows count from 1; 0 is the fixed margin).
  int colCount() const { return colCount_; }
  int rowCount() const { return rowCount_; }
  int fixedColWidth() const { return fixedColWidth_; }
  int topRow() const;
  int selectedCol() const { return selCol_; }
  int selectedRow() const { return selRow_; }
  static void SlotToCell(int slot, int C, int* col, int* row);
  int CellToSlot(int col, int row) const { return col + (row - 1) * colCount_; }
  static int RowCount(int maxInverterNum, int C);
  // The identity code shown by a cell; empty for fixed cells, cells past the last inverter and
  // Null slots.
  QString IdentityText(int col, int row) const;
  // Cell rectangle in viewport coordinates for the current scroll position.
  QRect CellRect(int col, int row) const;
  // Cell under a viewport point; false over the fixed margin and outside the tiles.
  bool CellAt(const QPoint& pos, int* col, int* row) const;

  bool bFirstCreateList = false;
  bool bInCreatDetailList = false;
  int PreMaxInverterNum = 0;
  int curMouseCol = 0;
  int curMouseRow = 0;
  // Set by the window once it has been shown the first time (resize rules differ before).
  bool bShown = false;

 signals:
  // The selected inverter changed: the panels want GetDetailListSelectionInfo.
  void selectionInfoNeeded();
  // A click selected a tile or cleared the selection: charts follow the selection.
  void chartSubjectChanged();
  // A double-click on a listed tile: the chart window should come up for it.
  void chartWindowRequested();
  // A right click on a listed tile selected it: the measurement menu opens here.
  void detailMenuRequested(const QPoint& globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void updateScrollRange();
  void selectCell(int col, int row);
  void repaintMarked();

  SharedState& state_;
  SelectionState& sel_;
  LinkControl& link_;
  InverterCommands& commands_;
  PowerOf power_;
  int colCount_ = 0;  // C; 0 while the grid is empty
  int rowCount_ = 0;  // R
  int fixedColWidth_ = 10;
  int selCol_ = 0;
  int selRow_ = 0;
  bool pressed_ = false;
  // The cell the left button went down on: the release selects it, wherever the mouse is.
  int pressCol_ = 0, pressRow_ = 0;
  // The slots marked since the last frame, each once (markedFlag_ by slot).
  std::vector<int> marked_;
  std::vector<bool> markedFlag_;
  CoalescedRefresh* frame_ = nullptr;
  std::vector<HealthClass> health_;  // by slot
};

}  // namespace qzm
