/*
 * Freezes the leading rows and columns of a table by laying three child views over its viewport,
 * all on the table's own model. Sync copies sizes, hidden sections and spans into them, then calls
 * Place, which sets their geometry and scroll positions. Between Sync calls, only scrolling and
 * viewport resizes are followed, so a change in the table's contents, sizes or spans needs a new
 * Sync.
 */
#include "FrozenPanes.h"

#include <algorithm>
#include <vector>

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace qzm {

FrozenPanes::FrozenPanes(QTableView* view, int rows, int columns)
    : QObject(view), view_(view), viewport_(view->viewport()), rows_(rows), columns_(columns) {
  // Scroll values must be pixels here and in the overlays; the connections below pass them on
  // unchanged, and a value counted in rows would not match.
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  left_ = Overlay();
  top_ = Overlay();
  corner_ = Overlay();
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, top_->horizontalScrollBar(),
          &QScrollBar::setValue);
  // Installed last, since a resize event leads to Place, which uses all three overlays.
  viewport_->installEventFilter(this);
}

QTableView* FrozenPanes::Overlay() {
  auto* v = new QTableView(view_);
  v->setModel(view_->model());
  // Must follow setModel, which gives the view a selection model of its own. With the shared one,
  // a selected cell is highlighted in the overlays too.
  v->setSelectionModel(view_->selectionModel());
  v->setFocusPolicy(Qt::NoFocus);
  v->horizontalHeader()->hide();
  v->verticalHeader()->hide();
  v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  v->setFrameStyle(QFrame::NoFrame);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Wheel and clicks belong to the table underneath.
  v->setAttribute(Qt::WA_TransparentForMouseEvents);
  v->raise();  // above the viewport
  v->show();
  return v;
}

void FrozenPanes::Sync() {
  const int rows = view_->model()->rowCount();
  const int columns = view_->model()->columnCount();
  for (QTableView* v : {top_, left_, corner_}) {
    v->clearSpans();
    for (int r = 0; r < rows; ++r) {
      v->setRowHeight(r, view_->rowHeight(r));
      // With rows_ = 2, top_ and corner_ keep rows 0 and 1, while left_ keeps every row because it
      // scrolls vertically. Columns work the same way with top_ as the exception.
      v->setRowHidden(r, v != left_ && r >= rows_);
    }
    for (int c = 0; c < columns; ++c) {
      v->setColumnWidth(c, view_->columnWidth(c));
      v->setColumnHidden(c, v != top_ && c >= columns_);
    }
    // The spans that start in the frozen rows or columns. Every cell a span covers reports
    // the span's size, so only its first (top-left) cell sets it.
    std::vector<bool> covered(static_cast<size_t>(rows) * columns, false);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        // From here on the row lies outside both frozen areas, so the rest of it can be skipped.
        if (r >= rows_ && c >= columns_) break;
        if (covered[static_cast<size_t>(r) * columns + c]) continue;
        const int rs = view_->rowSpan(r, c);
        const int cs = view_->columnSpan(r, c);
        if (rs <= 1 && cs <= 1) continue;
        v->setSpan(r, c, rs, cs);
        for (int rr = r; rr < std::min(rows, r + rs); ++rr)
          for (int cc = c; cc < std::min(columns, c + cs); ++cc)
            covered[static_cast<size_t>(rr) * columns + cc] = true;
      }
  }
  Place();
}

void FrozenPanes::Place() {
  int height = 0;
  for (int r = 0; r < std::min(rows_, view_->model()->rowCount()); ++r)
    height += view_->rowHeight(r);
  int width = 0;
  for (int c = 0; c < std::min(columns_, view_->model()->columnCount()); ++c)
    width += view_->columnWidth(c);
  // The viewport's geometry is in the view's coordinates, the same ones its child overlays use.
  // The frozen sizes are cut to it, so a small window never gets overlays larger than the visible
  // area.
  const QRect area = view_->viewport()->geometry();
  top_->setGeometry(area.x(), area.y(), area.width(), std::min(height, area.height()));
  left_->setGeometry(area.x(), area.y(), std::min(width, area.width()), area.height());
  corner_->setGeometry(area.x(), area.y(), std::min(width, area.width()),
                       std::min(height, area.height()));
  // A scroll bar clamps to its own range, so an overlay may have missed a value while its size
  // differed; the positions are therefore copied again after the resize.
  top_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->value());
  left_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
}

bool FrozenPanes::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport_ && event->type() == QEvent::Resize) Place();
  return QObject::eventFilter(watched, event);
}

}  // namespace qzm
