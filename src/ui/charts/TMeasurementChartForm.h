#pragma once
// One stored measurement of one inverter over one day: a chart at five-minute resolution and
// the table of the stored rows below it. The five windows (DC voltage, DC current, AC power,
// AC voltage, AC current) are this one class driven by their row of the family table.

#include "ChartLoads.h"
#include "ChartWindowTools.h"
#include "core/Clock.h"
#include "core/charts/MeasurementFamily.h"

#include "ui/frame/BorderlessWindow.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;
class QToolButton;

namespace qzm {

class DayChartView;

class TMeasurementChartForm : public BorderlessWindow, public ChartWindowTools {
  Q_OBJECT

 public:
  TMeasurementChartForm(const MeasurementFamily& family, SharedState& state, const Clock& clock,
                        MessageUi& ui, Dialogs& dialogs, HistoryAccess history,
                        QWidget* parent = nullptr);

  // Re-points the window at an inverter and a day and loads it.
  void PointAt(const QString& id, const QDate& day);
  void LoadDetail(const QDate& md, const QString& cMID);

  bool bLoading = false;
  bool bFirstShow = true;
  QString rMID;
  MeasurementDay detail;

  QLabel* lblMID = nullptr;
  DayChartView* ChartDay = nullptr;
  QSplitter* splChartTable = nullptr;
  QTableWidget* DataList = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void clearTable();

  const MeasurementFamily& family_;
  SharedState& state_;
  const Clock& clock_;
  ChartLoads loads_;
};

}  // namespace qzm
