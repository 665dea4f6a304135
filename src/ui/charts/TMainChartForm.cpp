/*
 * Shows the day power, month yield and, for a single inverter, DC voltage charts in a window of
 * their own. The main page pushes a date, month tab and year into it, after which the user can
 * load other days and months here independently. Both day charts share xCurDayChartDate, which the
 * live updates compare with the clock before adding a point. Whether an inverter is selected is
 * asked through single() at each step, so layout, loads and live updates must be brought into line
 * together when the selection changes.
 */
#include "TMainChartForm.h"

#include "ChartViews.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ChartWindowTools.h"
#include "core/Texts.h"

namespace qzm {

namespace {

constexpr int kToolBarHeight = 34;

}  // namespace

// Builds five submenus, from 2016-2020 to 2036-2040. The callback is copied into each connection,
// so the caller's function object need not outlive this call; parent owns the menu and is the
// connections' context, so they end with it.
QMenu* YearMenu(QWidget* parent, const std::function<void(int)>& chosen) {
  auto* menu = new QMenu(parent);
  for (int group = 2016; group <= 2036; group += 5) {
    QMenu* sub = menu->addMenu(QStringLiteral("%1-%2").arg(group).arg(group + 4));
    for (int year = group; year < group + 5; ++year) {
      QAction* a = sub->addAction(QStringLiteral("  %1  ").arg(year));
      a->setData(year);
      QObject::connect(a, &QAction::triggered, parent, [chosen, year] { chosen(year); });
    }
  }
  return menu;
}

TMainChartForm::TMainChartForm(SharedState& state, const Clock& clock, MessageUi& ui,
                               Dialogs& dialogs, HistoryAccess history, const QString& selectedId,
                               QWidget* parent)
    : BorderlessWindow(FrameLook{}, parent),
      state_(state),
      clock_(clock),
      selected_(selectedId),
      loads_(state, ui, dialogs, std::move(history)) {
  setObjectName(QStringLiteral("MainChartForm"));
  // Closing destroys the window. MainCharts holds it in a QPointer and relies on this to know when
  // to build a new one.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("Main Chart"));
  setMinimumWidth(300);
  body()->setStyleSheet(QStringLiteral("background: rgb(42,42,42); color: rgb(220,220,220);"));

  auto* toolBar = new QWidget(body());
  toolBar->setObjectName(QStringLiteral("Panel1"));
  toolBar->setFixedHeight(kToolBarHeight);
  auto* tools = new QHBoxLayout(toolBar);
  tools->setContentsMargins(6, 2, 6, 2);
  // Fills the inherited tool pointers, so btnLeft, dtpChartDate and the others can be used as
  // members. It must come before the connect calls below.
  static_cast<ChartWindowTools&>(*this) = AddChartWindowTools(toolBar, tools);
  tools->addStretch(1);

  // body_ is the area below the tool bar, distinct from the frame's body(). SetMainChartForm
  // divides its height among the charts.
  body_ = new QWidget(body());
  pnlDcVoltage = new QWidget(body_);
  ChartDCVol = new DayChartView(pnlDcVoltage);
  ChartDCVol->setObjectName(QStringLiteral("ChartDCVol"));
  ChartDCVol->SetAxisTitles(QStringLiteral("DC\u7535\u538b DC Voltage (V)"),
                            QStringLiteral("\u65f6\u95f4 Time"));
  ChartDCVol->SetValueDecimals(2);
  ChartDCVol->SetPanning(true);
  auto* dcBox = new QVBoxLayout(pnlDcVoltage);
  dcBox->setContentsMargins(0, 0, 0, 0);
  dcBox->addWidget(ChartDCVol);
  ChartDay = new DayChartView(body_);
  ChartDay->setObjectName(QStringLiteral("ChartDay"));
  ChartDay->SetAxisTitles(QStringLiteral("AC\u529f\u7387 AC Power(W)"),
                          QStringLiteral("\u65f6\u95f4 Time"));
  ChartDay->SetPanning(true);
  pageMonth = new QTabBar(body_);
  pageMonth->setObjectName(QStringLiteral("pageMonth"));
  pageMonth->setExpanding(false);
  for (int m = 1; m <= 12; ++m) pageMonth->addTab(QString::number(m));
  ChartMonth = new MonthChartView(body_);
  ChartMonth->setObjectName(QStringLiteral("ChartMonth"));
  ChartMonth->SetAxisTitles(QStringLiteral("\u7535\u91cfGenerating(kWh)"),
                            QStringLiteral("\u65e5\u671f Date"));
  auto* bodyBox = new QVBoxLayout(body_);
  bodyBox->setContentsMargins(0, 0, 0, 0);
  bodyBox->setSpacing(2);
  bodyBox->addWidget(pnlDcVoltage);
  bodyBox->addWidget(ChartDay);
  bodyBox->addWidget(pageMonth);
  // The month chart alone stretches and takes the height left over by the fixed heights of the
  // charts above it.
  bodyBox->addWidget(ChartMonth, 1);

  auto* layout = new QVBoxLayout(body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar);
  layout->addWidget(body_, 1);

  MonthChartPopupMenu = YearMenu(this, [this](int year) {
    xCurMonthChartYear = year;
    xGetMonthChart(year, pageMonth->currentIndex() + 1);
  });
  ChartMonth->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ChartMonth, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { MonthChartPopupMenu->popup(ChartMonth->mapToGlobal(p)); });
  connect(pageMonth, &QTabBar::currentChanged, this, [this](int index) {
    // The flag is false while BringUpToDate or MonthChanged moves the tab, because they load the
    // month themselves.
    if (ApplyMonthChange) xGetMonthChart(xCurMonthChartYear, index + 1);
  });
  connect(btnkWhList, &QPushButton::clicked, this, &TMainChartForm::btnkWhListClick);
  connect(btnZoomIn, &QToolButton::clicked, this, &TMainChartForm::ZoomIn);
  connect(btnZoomOut, &QToolButton::clicked, this, &TMainChartForm::ZoomOut);
  connect(btnRestore, &QToolButton::clicked, this, &TMainChartForm::Restore);
  connect(btnLeft, &QToolButton::clicked, this, &TMainChartForm::ScrollLeft);
  connect(btnRight, &QToolButton::clicked, this, &TMainChartForm::ScrollRight);
  // A double-click returns a day chart to its full day; levels and spacing stay.
  connect(ChartDay, &DayChartView::doubleClicked, ChartDay, &DayChartView::Restore);
  connect(ChartDCVol, &DayChartView::doubleClicked, ChartDCVol, &DayChartView::Restore);
}

void TMainChartForm::showEvent(QShowEvent* event) {
  BorderlessWindow::showEvent(event);
  // Texts, date and layout are set up once; later shows must not put the user's chosen date back
  // to today.
  if (!bFirstShow) return;
  bFirstShow = false;
  btnkWhList->setText(LangText(state_, Txt::Refresh));
  lblSelectDate->setText(LangText(state_, Txt::SelectDate));
  dtpChartDate->setDate(clock_.today());
  SetMainChartForm();
}

void TMainChartForm::resizeEvent(QResizeEvent* event) {
  BorderlessWindow::resizeEvent(event);
  // The day chart heights are fixed numbers, so the layout cannot adapt them and they are worked
  // out again here.
  SetMainChartForm();
}

void TMainChartForm::SetMainChartForm() {
  const int h = body_->height();
  if (single()) {
    pnlDcVoltage->show();
    // With an inverter, a height of 627 gives (627 - 27) / 3 = 200 to each day chart; for the
    // plant, 622 gives (622 - 22) / 2 = 300. A window lower than the deducted pixels would yield a
    // negative height, hence the limit at 0.
    pnlDcVoltage->setFixedHeight(std::max((h - 27) / 3, 0));
    ChartDay->setFixedHeight(std::max((h - 27) / 3, 0));
  } else {
    pnlDcVoltage->hide();
    ChartDay->setFixedHeight(std::max((h - 22) / 2, 0));
  }
}

// --- bringing the window up to date ---

void TMainChartForm::BringUpToDate(const QDate& date, int monthTab, int year) {
  // Set to false so that moving the tab below does not start a load of its own with the old year.
  // xGetMonthChart sets it back to true when it ends.
  ApplyMonthChange = false;
  SetMainChartForm();
  dtpChartDate->setDate(date);
  // Does nothing for the plant, where the voltage chart is hidden.
  xGetDayDCVolChart(date);
  xGetDayChart(date);
  pageMonth->setCurrentIndex(monthTab);
  xGetMonthChart(year, monthTab + 1);
  show();
}

void TMainChartForm::DayChanged(const QDate& date) {
  SetMainChartForm();
  dtpChartDate->setDate(date);
  xGetDayDCVolChart(date);
  xGetDayChart(date);
  show();
}

void TMainChartForm::MonthChanged(int monthTab, int year) {
  SetMainChartForm();
  // Must precede setCurrentIndex, whose signal would otherwise load the new month number in the
  // previous year.
  ApplyMonthChange = false;
  pageMonth->setCurrentIndex(monthTab);
  xGetMonthChart(year, monthTab + 1);
  show();
}

void TMainChartForm::ReloadOwnDay() {
  // Keeps the day the window shows, which may differ from the one on the main page.
  const QDate date = xCurDayChartDate.isValid() ? xCurDayChartDate : clock_.today();
  xGetDayDCVolChart(date);
  xGetDayChart(date);
}

// --- loads ---

void TMainChartForm::xGetDayChart(const QDate& md) {
  if (single())
    xGetDayChart2(md);
  else
    xGetDayChart1(md);
}

void TMainChartForm::xGetDayChart1(const QDate& md) {
  // A call that arrives while a plant load is running is dropped before it changes the date or
  // data the running load is filling.
  if (bLoadingDay) return;
  LoadScope scope(loads_.ui(), bLoadingDay);
  xCurDayChartDate = md;
  // Unlike the main page, the plant curve uses five-minute slots here too, so both modes draw with
  // the same spacing.
  xDay.Reset(SlotSize::FiveMinutes, state_.DayChartFrom, state_.DayChartTo);
  const int n = state_.MaxInverterNum;
  ChartDay->Clear(n > 0 ? n * 1200.0 : 1200.0, xDay.DayChartCount);
  // The chart starts afresh, so the zoom level and the label spacing derived from it start at 0 as
  // well.
  xDayZoom = 0;
  std::vector<TimedValue> rows;
  if (!loads_.Day(md, QString(), Measurement::AcPower, &rows)) return;
  for (const TimedValue& row : rows) xDay.AddMean(row.time, row.value);
  xDay.Finish();
  ChartDay->SetLeftMax(DayAxisMax(xDay.CurMaxPower, 1.2));
  ChartDay->Draw(xDay, 6, ZoomLabelSpacing(xDayZoom));
}

void TMainChartForm::xGetDayChart2(const QDate& md) {
  bool busy = false;
  LoadScope scope(loads_.ui(), busy);
  const QString id = selected_.trimmed();
  const double rated = RatedPowerOf(id);
  xCurDayChartDate = md;
  xDay.Reset(SlotSize::FiveMinutes, state_.DayChartFrom, state_.DayChartTo);
  ChartDay->Clear(rated, xDay.DayChartCount);
  xDayZoom = 0;
  std::vector<TimedValue> rows;
  if (!loads_.Day(md, id, Measurement::AcPower, &rows)) return;
  for (const TimedValue& row : rows) xDay.SetLast(row.time, row.value, rated);
  xDay.Finish();
  ChartDay->SetLeftMax(DayAxisMax(xDay.CurMaxPower, 1.2));
  ChartDay->Draw(xDay, 6, ZoomLabelSpacing(xDayZoom));
}

void TMainChartForm::xGetDayDCVolChart(const QDate& md) {
  if (!single() || bLoadingDayDCVol) return;
  LoadScope scope(loads_.ui(), bLoadingDayDCVol);
  // Set here and in the power load, since both live updates test it. Callers pass the same date to
  // both loads to keep the two curves on one day.
  xCurDayChartDate = md;
  xDCVol.Reset(SlotSize::FiveMinutes, state_.DayChartFrom, state_.DayChartTo);
  ChartDCVol->Clear(50, xDCVol.DayChartCount);
  xDCVolZoom = 0;
  std::vector<TimedValue> rows;
  if (!loads_.Day(md, selected_, Measurement::DcVoltage, &rows)) return;
  for (const TimedValue& row : rows)
    if (row.value <= 108) xDCVol.SetLast(row.time, row.value);
  xDCVol.Finish();
  ChartDCVol->SetLeftMax(DcVoltageAxisMax(xDCVol.CurMaxPower));
  ChartDCVol->Draw(xDCVol, 6, ZoomLabelSpacing(xDCVolZoom));
}

void TMainChartForm::xGetMonthChart(int iYear, int iMonth) {
  if (bLoadingMonth) return;
  {
    // The inner block ends the scope before the tab signal is allowed again.
    LoadScope scope(loads_.ui(), bLoadingMonth);
    xCurMonthChartYear = iYear;
    xMonth.Reset(iYear, iMonth);
    ChartMonth->Clear(xMonth.Days());
    std::vector<double> days;
    if (loads_.Month(iYear, iMonth, selected_, &days)) {
      for (int d = 1; d < static_cast<int>(days.size()); ++d) xMonth.SetDay(d, days[d]);
      ChartMonth->Draw(xMonth);
    }
  }
  // Reached after a failed load too, so the tabs keep working. The early return above leaves the
  // flag alone; the load still running sets it when it finishes.
  ApplyMonthChange = true;
}

// --- live updates ---

void TMainChartForm::AddDayChartNode2() {
  const QDateTime now = clock_.now();
  if (now.date() != xCurDayChartDate) return;
  double value = 0;
  // Follows the current selection. An inverter that is not found counts as 0, and the plant value
  // is the sum over slots 1 to MaxInverterNum.
  if (single()) {
    const int slot = FindInverter(state_, selected_);
    if (slot > 0) value = state_.slot(slot).PowerFive;
  } else {
    for (int i = 1; i <= state_.MaxInverterNum; ++i) value += state_.slot(i).PowerFive;
  }
  bool raised = false;
  if (xDay.LiveUpdate(now.time(), value, &raised)) {
    ChartDay->Draw(xDay, 6, ZoomLabelSpacing(xDayZoom));
    if (raised) ChartDay->SetLeftMax(DayAxisMax(value, 1.1));
  }
}

void TMainChartForm::UpdateMonthChart2() {
  const QDate today = clock_.today();
  // Today's yield may go only into the current month of the current year; the bar is chosen by day
  // number alone.
  if (pageMonth->currentIndex() + 1 != today.month() || xCurMonthChartYear != today.year()) return;
  double value = state_.PlantKwhDay;
  if (single()) {
    const int slot = FindInverter(state_, selected_);
    value = slot > 0 ? state_.slot(slot).KwhDay : 0;
  }
  xMonth.LiveUpdate(today.day(), value);
  ChartMonth->UpdateBar(xMonth, today.day());
}

void TMainChartForm::UpdateDayDCVolChart() {
  const QDateTime now = clock_.now();
  if (!single() || now.date() != xCurDayChartDate) return;
  const int slot = FindInverter(state_, selected_);
  // Without a record there is no reading, so no point is added, whereas the power curve would get
  // a 0.
  if (slot <= 0) return;
  // The record holds the voltage as a scaled whole number: 325000 becomes 32.5.
  const double value = static_cast<double>(state_.slot(slot).DcVoltage) / 10000.0;
  bool raised = false;
  if (xDCVol.LiveUpdate(now.time(), value, &raised)) {
    ChartDCVol->Draw(xDCVol, 6, ZoomLabelSpacing(xDCVolZoom));
    if (raised) ChartDCVol->SetLeftMax(DcVoltageAxisMax(value));
  }
}

// --- tool bar ---

void TMainChartForm::btnkWhListClick() {
  // Changing the date field loads nothing by itself; this button applies it to both day charts.
  xGetDayDCVolChart(dtpChartDate->date());
  xGetDayChart(dtpChartDate->date());
  ChartDay->setFocus();
}

void TMainChartForm::applyZoomSpacing() {
  // The levels are counted separately because the voltage chart is zoomed only while an inverter
  // is selected.
  if (single()) ChartDCVol->SetValueEvery(ZoomLabelSpacing(xDCVolZoom));
  ChartDay->SetValueEvery(ZoomLabelSpacing(xDayZoom));
}

void TMainChartForm::ZoomIn() {
  if (single()) {
    ChartDCVol->ZoomPercent(110);
    ++xDCVolZoom;
  }
  ChartDay->ZoomPercent(110);
  // The level counts clicks, so two in and one out leave 1. It is kept because later redraws
  // derive their label spacing from it.
  ++xDayZoom;
  applyZoomSpacing();
}

void TMainChartForm::ZoomOut() {
  if (single()) {
    ChartDCVol->ZoomPercent(90);
    --xDCVolZoom;
  }
  ChartDay->ZoomPercent(90);
  // There is no stop at 0: one click out from a fresh chart gives level -1, which ZoomLabelSpacing
  // must accept.
  --xDayZoom;
  applyZoomSpacing();
}

void TMainChartForm::Restore() {
  if (single()) {
    ChartDCVol->Restore();
    xDCVolZoom = 0;
  }
  ChartDay->Restore();
  // Resets the level along with the view, whereas a double-click on a chart leaves it as it was.
  xDayZoom = 0;
  applyZoomSpacing();
}

void TMainChartForm::ScrollLeft() {
  // Both charts move by the same step to keep their time axes together; a positive step is left, a
  // negative one right.
  ChartDCVol->ScrollAxis(10);
  ChartDay->ScrollAxis(10);
}

void TMainChartForm::ScrollRight() {
  ChartDCVol->ScrollAxis(-10);
  ChartDay->ScrollAxis(-10);
}

}  // namespace qzm
