#pragma once
// The date and navigation controls both chart windows carry in their tool bar: the date
// caption and picker, the energy-list button, and Left/Right, Zoom In/Out and Restore.

#include <QString>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace qzm {

struct ChartWindowTools {
  QLabel* lblSelectDate = nullptr;
  QDateEdit* dtpChartDate = nullptr;
  QPushButton* btnkWhList = nullptr;
  QToolButton* btnLeft = nullptr;
  QToolButton* btnRight = nullptr;
  QToolButton* btnZoomIn = nullptr;
  QToolButton* btnZoomOut = nullptr;
  QToolButton* btnRestore = nullptr;
};

// Creates the controls in toolBar and adds them, in their order, to tools.
ChartWindowTools AddChartWindowTools(QWidget* toolBar, QHBoxLayout* tools);

}  // namespace qzm
