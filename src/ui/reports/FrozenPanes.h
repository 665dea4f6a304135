#pragma once
// Keeps the first rows and columns of a table view in place while the rest scrolls: three
// views of the same model lie over the table's viewport (the top rows, the left columns
// and the corner where they meet) and follow its scrolling, widths, heights and spans.

#include <QObject>

class QTableView;

namespace qzm {

class FrozenPanes : public QObject {
 public:
  FrozenPanes(QTableView* view, int rows, int columns);

  // After the table's contents, spans or sizes changed.
  void Sync();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableView* Overlay();
  void Place();

  QTableView* view_;
  // Kept apart: the filter also sees the viewport's events while the view is being destroyed,
  // when the view can no longer be asked for it.
  QWidget* viewport_;
  int rows_;
  int columns_;
  QTableView* top_;
  QTableView* left_;
  QTableView* corner_;
};

}  // namespace qzm
