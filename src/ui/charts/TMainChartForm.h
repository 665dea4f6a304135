#pragma once
// The chart window: the main charts enlarged, five-minute points in both modes, and in single
// mode the selected inverter's DC voltage above them. Its own date, Refresh, zoom and scroll
// buttons, month tabs and a year menu. Created on demand, at most one, freed when closed.

#include "ChartLoads.h"
#include "ChartWindowTools.h"
#include "core/Clock.h"
#include "core/charts/DayChartData.h"
#include "core/charts/MonthChartData.h"

#include "ui/frame/BorderlessWindow.h"

class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QToolButton;

namespace qzm {

class DayChartView;
class MonthChartView;

class TMainChartForm : public BorderlessWindow, public ChartWindowTools {
  Q_OBJECT

 public:
  // selectedId is the main window's selected inverter (empty: the plant).
  TMainChartForm(SharedState& state, const Clock& clock, MessageUi& ui, Dialogs& dialogs,
                 HistoryAccess history, const QString& selectedId, QWidget* parent = nullptr);

  // The main window's ways of bringing this window up to date.
  void BringUpToDate(const QDate& date, int monthTab, int year);  // steps after creation
  void DayChanged(const QDate& date);                             // layout, day charts, shown
  void MonthChanged(int monthTab, int year);                      // layout, month chart, shown
  void ReloadOwnDay();                                            // settings saved

  // Live updates, each for this window's own date / month.
  void AddDayChartNode2();
  void UpdateMonthChart2();
  void UpdateDayDCVolChart();

  void SetMainChartForm();
  void xGetDayChart(const QDate& md);
  void xGetDayChart1(const QDate& md);
  void xGetDayChart2(const QDate& md);
  void xGetDayDCVolChart(const QDate& md);
  void xGetMonthChart(int iYear, int iMonth);

  // Tool bar.
  void btnkWhListClick();
  void ZoomIn();
  void ZoomOut();
  void Restore();
  void ScrollLeft();
  void ScrollRight();

  bool bLoadingDay = false;
  bool bLoadingDayDCVol = false;
  bool bLoadingMonth = false;
  bool ApplyMonthChange = true;
  bool bFirstShow = true;
  QDate xCurDayChartDate;
  int xCurMonthChartYear = 0;
  DayChartData xDay;
  DayChartData xDCVol;
  MonthChartData xMonth;
  int xDCVolZoom = 0;
  int xDayZoom = 0;

  QWidget* pnlDcVoltage = nullptr;
  DayChartView* ChartDCVol = nullptr;
  DayChartView* ChartDay = nullptr;
  QTabBar* pageMonth = nullptr;
  MonthChartView* ChartMonth = nullptr;
  QMenu* MonthChartPopupMenu = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool single() const { return !selected_.isEmpty(); }
  void applyZoomSpacing();

  SharedState& state_;
  const Clock& clock_;
  const QString& selected_;
  ChartLoads loads_;
  QWidget* body_ = nullptr;
};

// The year menu of the month charts: 2016..2040 in five groups of five.
QMenu* YearMenu(QWidget* parent, const std::function<void(int)>& chosen);

}  // namespace qzm
