/*
 * Paints the inverter tiles straight from the shared records and turns mouse, key and menu events
 * into a selected cell and a selected inverter ID. SetList works out columns, rows and margin from
 * the width and the number of inverters; the other methods convert between slot, cell and pixels
 * with those numbers, so it has to run again when either changes. Signals tell the panels and
 * charts about a new selection, and a left click also asks that inverter for its status. Refreshes
 * of single tiles are collected and repainted together.
 */
#include "InverterGrid.h"

#include "CoalescedRefresh.h"
#include "TSimpleGraphicCell.h"
#include "core/Conversions.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace qzm {

InverterGrid::InverterGrid(SharedState& state, SelectionState& selection, LinkControl& link,
                           InverterCommands& commands, PowerOf power, QWidget* parent)
    : QAbstractScrollArea(parent),
      state_(state),
      sel_(selection),
      link_(link),
      commands_(commands),
      power_(std::move(power)) {
  setObjectName(QStringLiteral("DetailList"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Lets curMouseCol and curMouseRow follow the pointer while no button is held.
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  // Every paint fills what it repaints: nothing below the tiles needs painting first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  frame_ = new CoalescedRefresh([this](int) { repaintMarked(); }, kFrameMs, this);
  verticalScrollBar()->setSingleStep(1);
}

// Slots fill the rows from left to right. With 4 columns, slot 8 is column 4 of row 2 and slot 9
// is column 1 of row 3. Without columns the result is 0, 0, which callers take as no cell.
void InverterGrid::SlotToCell(int slot, int C, int* col, int* row) {
  if (C <= 0) {
    *col = *row = 0;
    return;
  }
  *col = slot % C == 0 ? C : slot % C;
  *row = slot / C + (slot % C != 0 ? 1 : 0);
}

int InverterGrid::RowCount(int maxInverterNum, int C) {
  if (maxInverterNum <= 0 || C <= 0) return 0;
  if (C >= maxInverterNum) return 1;
  // A part-filled row counts as a whole one: 10 inverters in 4 columns need 3 rows.
  return maxInverterNum / C + (maxInverterNum % C != 0 ? 1 : 0);
}

QString InverterGrid::IdentityText(int col, int row) const {
  // The bounds are tested before the slot is read. Callers treat an empty result as a cell that
  // cannot be selected.
  if (col < 1 || row < 1 || col > colCount_ || row > rowCount_) return {};
  const int k = CellToSlot(col, row);
  if (k < 1 || k > state_.MaxInverterNum) return {};
  const InverterSlot& s = state_.slot(k);
  return s.InverterStatus == StatusNull ? QString() : s.InverterID;
}

int InverterGrid::topRow() const {
  // The scroll bar counts whole rows from 0, the grid counts them from 1.
  return verticalScrollBar()->value() + 1;
}

QRect InverterGrid::CellRect(int col, int row) const {
  return QRect(fixedColWidth_ + (col - 1) * GridCellWidth,
               kFixedRowHeight + (row - topRow()) * GridCellHeight, GridCellWidth, GridCellHeight);
}

bool InverterGrid::CellAt(const QPoint& pos, int* col, int* row) const {
  *col = *row = 0;
  // Points in the margin are refused before dividing, since a small negative distance would round
  // to 0 and hit the first column. True does not promise an inverter: the last row may end in
  // empty cells, so callers also ask IdentityText.
  if (colCount_ <= 0 || pos.x() < fixedColWidth_ || pos.y() < kFixedRowHeight) return false;
  const int c = (pos.x() - fixedColWidth_) / GridCellWidth + 1;
  const int r = (pos.y() - kFixedRowHeight) / GridCellHeight + topRow();
  if (c > colCount_ || r > rowCount_) return false;
  *col = c;
  *row = r;
  return true;
}

void InverterGrid::SetListClear(int /*MN*/) {
  // Tiles are painted from the records, so there are no cell objects to free.
  colCount_ = rowCount_ = 0;
  fixedColWidth_ = 10;
  selCol_ = selRow_ = 0;
  updateScrollRange();
}

void InverterGrid::SetList() {
  if (state_.bFirstRun || bInCreatDetailList) return;
  // A nested call made while the layout is being built returns at once.
  bInCreatDetailList = true;
  SetListClear(bFirstCreateList ? state_.MaxInverterNum : PreMaxInverterNum);
  if (state_.MaxInverterNum > 0) {
    // With a width of 820 and tiles of 75, (820 - 20) / 75 gives 10 columns. The 50 pixels left
    // over are halved below into a margin of 25. A very narrow grid still gets one column.
    int C = (width() - 20) / GridCellWidth;
    if (C <= 0) C = 1;
    colCount_ = C;
    rowCount_ = RowCount(state_.MaxInverterNum, C);
    verticalScrollBar()->setValue(0);
    const int m = width() - GridCellWidth * C - 20;
    fixedColWidth_ = m > 0 ? m / 2 : 10;
    updateScrollRange();
    sel_.CurSelMIID = IdentityText(1, 1);
    emit selectionInfoNeeded();
    PreMaxInverterNum = state_.MaxInverterNum;
  }
  viewport()->update();
  SetListSelect(1);
  bInCreatDetailList = false;
  bFirstCreateList = true;
}

void InverterGrid::ClearSelection() {
  // The old cell is marked for repaint before its position is forgotten. No signal is sent here;
  // callers that need one emit it themselves.
  if (selCol_ || selRow_) viewport()->update(CellRect(selCol_, selRow_));
  selCol_ = selRow_ = 0;
  sel_.CurSelMIID.clear();
}

void InverterGrid::SetListSelect(int iid) {
  if (iid > state_.MaxInverterNum) return;
  if (iid <= 0) {
    ClearSelection();
    emit selectionInfoNeeded();
    return;
  }
  sel_.CurSelMIID = state_.slot(iid).InverterID;
  int col = 0, row = 0;
  SlotToCell(iid, colCount_, &col, &row);
  if (col == 0 || row == 0) return;
  // Scrolled before the cell is marked, because CellRect depends on the top row. The bar's range
  // limits the value, so a row near the end may stay below the top.
  verticalScrollBar()->setValue(row - 1);
  selectCell(col, row);
  emit selectionInfoNeeded();
}

void InverterGrid::RefreshSingle(int iid) {
  if (iid < 1 || iid > state_.MaxInverterNum) return;
  if (markedFlag_.size() <= static_cast<std::size_t>(iid)) markedFlag_.resize(kMaxInverters + 1);
  // A tile already waiting is not added twice, however often it is refreshed within the frame.
  if (markedFlag_[iid]) return;
  markedFlag_[iid] = true;
  marked_.push_back(iid);
  frame_->Request(1);
}

// The cells are found now, not when marked: the grid may have scrolled or been laid out anew.
void InverterGrid::repaintMarked() {
  QRegion dirty;
  const int first = topRow();
  // The page step counts whole rows, so this includes the row that may be cut off at the bottom
  // edge. Marked tiles outside the view are dropped, as scrolling repaints the whole viewport
  // anyway.
  const int last = first + verticalScrollBar()->pageStep();
  for (int iid : marked_) {
    markedFlag_[iid] = false;
    int col = 0, row = 0;
    SlotToCell(iid, colCount_, &col, &row);
    if (col != 0 && row >= first && row <= last) dirty += CellRect(col, row);
  }
  marked_.clear();
  if (!dirty.isEmpty()) viewport()->update(dirty);
}

// Moves the marked cell only. The caller sets CurSelMIID and emits the signals.
void InverterGrid::selectCell(int col, int row) {
  if (selCol_ || selRow_) viewport()->update(CellRect(selCol_, selRow_));
  selCol_ = col;
  selRow_ = row;
  viewport()->update(CellRect(col, row));
}

void InverterGrid::updateScrollRange() {
  // A viewport 400 pixels high shows (400 - 10) / 125 = 3 whole rows, so 9 rows scroll from 0 to
  // 6.
  const int visible = std::max(1, (viewport()->height() - kFixedRowHeight) / GridCellHeight);
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setRange(0, std::max(0, rowCount_ - visible));
}

void InverterGrid::scrollContentsBy(int, int) {
  viewport()->update();
}

void InverterGrid::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  const QRect dirty = event->rect();
  p.fillRect(dirty, TSimpleGraphicCell::kGridGray);
  if (colCount_ <= 0) return;
  int hlSlot = 0;
  const bool highlight = link_.patrolHighlight(&hlSlot);
  const bool connected = link_.isConnected();
  // Limits the loop to rows touched by the repaint. With top row 3 and a dirty area from 0 to 384,
  // rows 3 to 5 are drawn.
  const int first = std::max(1, topRow() + (dirty.top() - kFixedRowHeight) / GridCellHeight);
  const int last =
      std::min(rowCount_, topRow() + (dirty.bottom() - kFixedRowHeight) / GridCellHeight);
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= colCount_; ++col) {
      const QRect cell = CellRect(col, row);
      if (!cell.intersects(dirty)) continue;
      const int k = CellToSlot(col, row);
      // The last row may have more cells than inverters; those keep the background.
      if (k > state_.MaxInverterNum) continue;
      if (col == selCol_ && row == selRow_) p.fillRect(cell, TSimpleGraphicCell::kSelection);
      const InverterSlot& s = state_.slot(k);
      TileLook look;
      look.connected = connected;
      look.patrolHighlight = highlight && k == hlSlot;
      look.health = HealthOf(k);
      TSimpleGraphicCell::Draw(p, cell, s, look, power_(s));
    }
  }
}

void InverterGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
  if (state_.MaxInverterNum <= 0) return;
  // A rebuild selects slot 1 again. Until the window has been shown once, that selection is taken
  // back.
  SetList();
  if (!bShown) ClearSelection();
  emit selectionInfoNeeded();
  emit chartSubjectChanged();
}

void InverterGrid::keyPressEvent(QKeyEvent* event) {
  // The arrow keys move the selected cell; as with the mouse, only a cell that shows an
  // inverter can be selected, and a refused move leaves no selected inverter.
  int col = selCol_, row = selRow_;
  switch (event->key()) {
    case Qt::Key_Left:
      --col;
      break;
    case Qt::Key_Right:
      ++col;
      break;
    case Qt::Key_Up:
      --row;
      break;
    case Qt::Key_Down:
      ++row;
      break;
    default:
      return QAbstractScrollArea::keyPressEvent(event);
  }
  // A move past an edge does nothing; it does not wrap to the next row.
  if (colCount_ <= 0 || col < 1 || row < 1 || col > colCount_ || row > rowCount_) return;
  const QString id = IdentityText(col, row);
  if (id.isEmpty()) {
    sel_.CurSelMIID.clear();
    return;
  }
  sel_.CurSelMIID = id;
  selectCell(col, row);
  // Scrolls just far enough: with 3 rows visible, going down to row 6 puts rows 4 to 6 in view.
  const int visible = verticalScrollBar()->pageStep();
  if (row < topRow())
    verticalScrollBar()->setValue(row - 1);
  else if (row >= topRow() + visible)
    verticalScrollBar()->setValue(row - visible);
}

void InverterGrid::mouseMoveEvent(QMouseEvent* event) {
  int col = 0, row = 0;
  // Outside the tiles CellAt leaves 0, 0, which IdentityText answers with an empty ID.
  CellAt(event->position().toPoint(), &col, &row);
  curMouseCol = col;
  curMouseRow = row;
}

void InverterGrid::mousePressEvent(QMouseEvent* event) {
  mouseMoveEvent(event);
  pressed_ = event->button() == Qt::LeftButton;
  if (!pressed_) return;
  pressCol_ = curMouseCol;
  pressRow_ = curMouseRow;
  // Only a cell that shows an inverter can become the selected cell.
  const QString id = IdentityText(curMouseCol, curMouseRow);
  if (id.isEmpty()) {
    sel_.CurSelMIID.clear();
    return;
  }
  sel_.CurSelMIID = id;
  selectCell(curMouseCol, curMouseRow);
}

void InverterGrid::mouseReleaseEvent(QMouseEvent* event) {
  // The release that ends a double-click has no press recorded here, so it does not ask for the
  // status a second time.
  if (!pressed_ || event->button() != Qt::LeftButton) return;
  pressed_ = false;
  // One tile, one selection: the tile marked on the press, even when released on another.
  const QString id = IdentityText(pressCol_, pressRow_);
  if (pressCol_ < 1 || pressRow_ < 1 || id.isEmpty()) {
    ClearSelection();
    emit selectionInfoNeeded();
    emit chartSubjectChanged();
    return;
  }
  sel_.CurSelMIID = id;
  emit selectionInfoNeeded();
  emit chartSubjectChanged();
  // Ask the clicked inverter for its status at once; the station knows when it may, and a
  // click it refuses has still selected the tile.
  commands_.requestStatus(id);
}

void InverterGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  mouseMoveEvent(event);
  const QString id = IdentityText(curMouseCol, curMouseRow);
  // The ID must still be in the list before a chart is opened for it.
  if (id.isEmpty() || FindInverter(state_, id) == 0) return;
  selectCell(curMouseCol, curMouseRow);
  sel_.CurSelMIID = id;
  emit selectionInfoNeeded();
  emit chartWindowRequested();
}

void InverterGrid::contextMenuEvent(QContextMenuEvent* event) {
  int col = 0, row = 0;
  if (!CellAt(event->pos(), &col, &row)) return;
  const QString id = IdentityText(col, row);
  if (id.isEmpty() || FindInverter(state_, id) == 0) return;
  // A right click on the inverter already selected opens the menu without telling the panels
  // again.
  if (sel_.CurSelMIID != id) {
    selectCell(col, row);
    sel_.CurSelMIID = id;
    emit selectionInfoNeeded();
    emit chartSubjectChanged();
  }
  emit detailMenuRequested(event->globalPos());
}

HealthClass InverterGrid::HealthOf(int slot) const {
  // Slots outside the table, and every slot before the first SetHealth, count as Ok and carry no
  // mark.
  return slot >= 0 && slot < static_cast<int>(health_.size()) ? health_[static_cast<size_t>(slot)]
                                                              : HealthClass::Ok;
}

void InverterGrid::SetHealth(const PlantHealthSnapshot& health) {
  health_.resize(static_cast<size_t>(kMaxInverters) + 1, HealthClass::Ok);
  for (int n = 1; n <= state_.MaxInverterNum; ++n) {
    const QString& id = state_.slot(n).InverterID;
    const size_t at = static_cast<size_t>(n - 1);
    // The entry at the slot's own position is tried first and the search by ID is the fallback, so
    // a snapshot in list order needs no searching.
    const InverterHealth* h = at < health.inverters.size() && health.inverters[at].id == id
                                  ? &health.inverters[at]
                                  : health.find(id);
    // A snapshot that is not judged clears the marks.
    const HealthClass c = h && health.judged ? h->cls : HealthClass::Ok;
    if (health_[static_cast<size_t>(n)] == c) continue;
    health_[static_cast<size_t>(n)] = c;
    RefreshSingle(n);
  }
}

}  // namespace qzm
