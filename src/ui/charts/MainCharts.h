#pragma once
// The main page's day chart (ChartDay) and month chart (ChartMonth) under the inverter grid,
// in Total mode (plant, half-hour points) or single mode (the selected inverter, five-minute
// points). Loads read the year file of the date; after each poll cycle the charts are
// advanced live from the inverter records. It also opens the chart window and the
// measurement windows and keeps an open chart window up to date.

#include "ChartLoads.h"
#include "TMainChartForm.h"
#include "TMeasurementChartForm.h"
#include "core/Clock.h"
#include "core/charts/DayChartData.h"
#include "core/charts/MonthChartData.h"
#include "core/ui/ChartView.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;

namespace qzm {

class DayChartView;
class MonthChartView;

class MainCharts : public QWidget, public ChartView {
  Q_OBJECT

 public:
  // selectedId is the window's selected inverter (empty: the plant), the charts' subject.
  MainCharts(SharedState& state, const Clock& clock, MessageUi& ui, Dialogs& dialogs,
             HistoryAccess history, const QString& selectedId, QWidget* parent = nullptr);
  ~MainCharts() override;

  // ChartView: live updates after a poll cycle, and the reloads for today / this month
  // (day change, month change, initialisation, failed connection).
  void AddDayChartNode() override;
  void UpdateMonthChart() override;
  void InverterAnswered(const QString& inverterId) override;
  void GetDayChart() override;
  void GetMonthChart() override;

  void GetDayChart(const QDate& md);
  void GetDayChart1(const QDate& md);
  void GetDayChart2(const QDate& md);
  void GetMonthChart(int iYear, int iMonth);
  void AddDayChartNode1();
  void UpdateMonthChart1();

  // The chart window's DC-voltage curve of the selected inverter.
  void UpdateDayDCVolChart();

  // The selection changed (first show, tile click, selection cleared): both charts reload
  // for today and the current month, an open chart window follows.
  void ChartSubjectChanged();
  // The selection was changed without a tile click (cleared on connecting, disconnecting, a
  // failed test): both charts reload when they show another subject.
  void FollowSelection();
  // Settings saved: the day chart reloads its own date with the new operating hours.
  void SettingsSaved();
  // Double-click on a chart or a tile: opens the chart window or brings it up to date.
  void OpenChartWindow();
  // The five measurement windows for the selected inverter and today.
  void OpenMeasurement(Measurement kind);
  // The grid's context menu of a tile with the five measurement entries.
  void ShowDetailMenu(const QPoint& globalPos);
  // The mode badge: "Total" or "ID:" and the inverter the day chart shows.
  void ShowChartType();
  void IniUILanguage();

  QDate CurDayChartDate;
  int CurMonthChartYear = 0;
  DayChartData day;
  MonthChartData month;

  DayChartView* ChartDay = nullptr;
  MonthChartView* ChartMonth = nullptr;
  QTabBar* pageMonth = nullptr;
  QLabel* lblChartType = nullptr;  // the badge pnlChartType
  QWidget* pnlSelectDate = nullptr;
  QDateEdit* dtpChartDate = nullptr;
  QPushButton* btnGetDayChart = nullptr;
  QPushButton* btnCancelDate = nullptr;
  QLabel* lblSelectDate = nullptr;
  QMenu* DayChartPopupMenu = nullptr;
  QMenu* MonthChartPopupMenu = nullptr;
  QMenu* DetailPopMenu = nullptr;

  TMainChartForm* ChartWindow() const { return chartWindow_; }
  TMeasurementChartForm* MeasurementWindow(Measurement kind) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  void monthTabChanged(int index);
  void bringWindowUpToDate();

  const Clock& clock_;
  HistoryAccess history_;
  const QString& selected_;
  ChartLoads loads_;
  QPointer<TMainChartForm> chartWindow_;
  std::array<QPointer<TMeasurementChartForm>, 5> measurements_;
  bool tabSignals_ = true;
  // The inverter (empty: the plant) whose rows the day and the month chart show; the live
  // updates advance these, the badge names the day's.
  QString daySubject_;
  QString monthSubject_;
  QPoint dragFrom_;
};

}  // namespace qzm
