/*
 * Loads and draws the day and month charts of the main page and advances them between loads. A
 * load first records its subject, date and empty data, then reads the rows and draws; the live
 * updates later compare the clock with that recorded date and add to the same data. The selection
 * is read afresh at each load, while the live updates keep to the subject that was loaded, so the
 * two can differ until the next reload. Most public entry points also pass the change on to the
 * chart window if one is open.
 */
#include "MainCharts.h"

#include "ChartViews.h"
#include "TMainChartForm.h"
#include "TMeasurementChartForm.h"
#include "core/Texts.h"

#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

namespace qzm {

namespace {

const QString kTotalBadge = QStringLiteral(
    "background: rgb(0,64,128); color: white;"
    "border-radius: 6px; padding: 2px 8px;");
const QString kSingleBadge = QStringLiteral(
    "background: rgb(0,148,219); color: white;"
    "border-radius: 6px; padding: 2px 8px;");

}  // namespace

// selectedId is kept as a reference, so the caller's string must outlive this widget, and a change
// to it is seen here without any call. history_ is kept beside loads_ because the chart and
// measurement windows are given it when they are created.
MainCharts::MainCharts(SharedState& state, const Clock& clock, MessageUi& ui, Dialogs& dialogs,
                       HistoryAccess history, const QString& selectedId, QWidget* parent)
    : QWidget(parent),
      clock_(clock),
      history_(std::move(history)),
      selected_(selectedId),
      loads_(state, ui, dialogs, history_) {
  setObjectName(QStringLiteral("MainCharts"));
  setStyleSheet(QStringLiteral("background: rgb(42,42,42); color: rgb(220,220,220);"));
  ChartDay = new DayChartView(this);
  ChartDay->setObjectName(QStringLiteral("ChartDay"));
  ChartMonth = new MonthChartView(this);
  ChartMonth->setObjectName(QStringLiteral("ChartMonth"));
  pageMonth = new QTabBar(this);
  pageMonth->setObjectName(QStringLiteral("pageMonth"));
  pageMonth->setExpanding(false);
  // Narrow enough that all twelve months fit above the month chart on a 1024-pixel screen.
  // The frame is the style sheet's own (border, padding, a pixel between tabs): a native tab
  // frame is drawn wider than the narrow tab and runs through "10" to "12".
  pageMonth->setStyleSheet(
      QStringLiteral("QTabBar::tab { padding: 1px 3px; margin-right: 1px; min-width: 8px;"
                     " border: 1px solid rgb(110,110,110); border-bottom: none;"
                     " border-top-left-radius: 3px; border-top-right-radius: 3px;"
                     " background: rgb(56,56,56); color: rgb(220,220,220); }"
                     "QTabBar::tab:selected { background: rgb(96,96,96); color: white; }"));
  for (int m = 1; m <= 12; ++m) pageMonth->addTab(QString::number(m));
  // Tab index 0 is January, so a date in March selects index 2. This runs before currentChanged is
  // connected below and therefore starts no load.
  pageMonth->setCurrentIndex(clock_.today().month() - 1);  // also before anything is loaded

  // The badge and the date panel are children of the chart, not items of a layout, so they float
  // over the plot and are placed with move().
  lblChartType = new QLabel(ChartDay);
  lblChartType->setObjectName(QStringLiteral("lblChartType"));
  lblChartType->move(8, 4);
  // Room above the plot for the mode badge.
  ChartDay->chart()->setMargins(QMargins(4, 22, 4, 4));

  pnlSelectDate = new QWidget(ChartDay);
  pnlSelectDate->setObjectName(QStringLiteral("pnlSelectDate"));
  pnlSelectDate->setStyleSheet(QStringLiteral("background: rgb(70,70,70);"));
  lblSelectDate = new QLabel(pnlSelectDate);
  dtpChartDate = new QDateEdit(pnlSelectDate);
  dtpChartDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  dtpChartDate->setCalendarPopup(true);
  btnGetDayChart = new QPushButton(pnlSelectDate);
  btnCancelDate = new QPushButton(pnlSelectDate);
  auto* dateRow = new QHBoxLayout(pnlSelectDate);
  dateRow->setContentsMargins(6, 4, 6, 4);
  dateRow->addWidget(lblSelectDate);
  dateRow->addWidget(dtpChartDate);
  dateRow->addWidget(btnGetDayChart);
  dateRow->addWidget(btnCancelDate);
  pnlSelectDate->move(60, 30);
  pnlSelectDate->hide();
  // Both filters lead to eventFilter: the panel's for dragging it, the date field's for confirming
  // with Enter.
  pnlSelectDate->installEventFilter(this);
  dtpChartDate->installEventFilter(this);

  auto* monthBox = new QVBoxLayout;
  monthBox->setSpacing(0);
  monthBox->addWidget(pageMonth);
  monthBox->addWidget(ChartMonth, 1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(ChartDay, 1);
  layout->addLayout(monthBox, 1);

  // The menus must exist before IniUILanguage runs at the end of the constructor, because it walks
  // their actions to set the texts.
  buildMenus();
  // The panel is hidden before the load starts, so it does not cover the chart while the rows are
  // read.
  connect(btnGetDayChart, &QPushButton::clicked, this, [this] {
    pnlSelectDate->hide();
    GetDayChart(dtpChartDate->date());
  });
  connect(btnCancelDate, &QPushButton::clicked, pnlSelectDate, &QWidget::hide);
  connect(pageMonth, &QTabBar::currentChanged, this, &MainCharts::monthTabChanged);
  connect(ChartDay, &DayChartView::clicked, this, [this] {
    lblChartType->raise();
    pnlSelectDate->hide();
  });
  connect(ChartMonth, &MonthChartView::clicked, pnlSelectDate, &QWidget::hide);
  connect(ChartDay, &DayChartView::doubleClicked, this, &MainCharts::OpenChartWindow);
  connect(ChartMonth, &MonthChartView::doubleClicked, this, &MainCharts::OpenChartWindow);
  ChartDay->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ChartDay, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { DayChartPopupMenu->popup(ChartDay->mapToGlobal(p)); });
  ChartMonth->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ChartMonth, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { MonthChartPopupMenu->popup(ChartMonth->mapToGlobal(p)); });
  IniUILanguage();
  ShowChartType();
}

// These windows are created without this widget as parent, so Qt does not delete them along with
// it. A window that was already closed and destroyed has set its QPointer to null, and deleting
// null does nothing.
MainCharts::~MainCharts() {
  delete chartWindow_.data();
  for (auto& w : measurements_) delete w.data();
}

void MainCharts::buildMenus() {
  SharedState& s = loads_.state();
  DayChartPopupMenu = new QMenu(this);
  DayChartPopupMenu->setObjectName(QStringLiteral("DayChartPopupMenu"));
  // Actions are created without text; IniUILanguage fills the texts in by position. The order of
  // the add calls must therefore match its texts array, and a new entry here needs one there too,
  // or the loop would read past the end of the array.
  const auto add = [this](const char* name, auto slot) {
    QAction* a = DayChartPopupMenu->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
  };
  add("N1", [this] { GetDayChart(clock_.today()); });
  add("N2", [this] { GetDayChart(clock_.today().addDays(-1)); });
  add("N3", [this] { GetDayChart(clock_.today().addDays(-2)); });
  // Opens the date panel on today's date. Nothing is loaded until the confirm button is clicked or
  // Enter is pressed in the date field.
  add("N7", [this] {
    dtpChartDate->setDate(clock_.today());
    pnlSelectDate->adjustSize();
    pnlSelectDate->show();
    pnlSelectDate->raise();
  });
  add("N9", [this] { ChartDay->Restore(); });

  // The year menu changes the year and keeps the month of the current tab: with tab index 2
  // selected, choosing 2024 loads March 2024. The year is stored first so that later tab changes
  // stay in it.
  MonthChartPopupMenu = YearMenu(this, [this](int year) {
    CurMonthChartYear = year;
    GetMonthChart(year, pageMonth->currentIndex() + 1);
  });
  MonthChartPopupMenu->setObjectName(QStringLiteral("MonthChartPopupMenu"));

  DetailPopMenu = new QMenu(this);
  DetailPopMenu->setObjectName(QStringLiteral("DetailPopMenu"));
  for (Measurement kind : AllMeasurements()) {
    QAction* a = DetailPopMenu->addAction(LangText(s, FamilyOf(kind).titleText));
    // The kind is stored in the action so that IniUILanguage can find the matching title again
    // when the language changes.
    a->setData(static_cast<int>(kind));
    connect(a, &QAction::triggered, this, [this, kind] { OpenMeasurement(kind); });
  }
}

void MainCharts::IniUILanguage() {
  SharedState& s = loads_.state();
  ChartDay->SetAxisTitles(LangText(s, Txt::OutputPower) + QStringLiteral("  W"),
                          LangText(s, Txt::Time));
  ChartMonth->SetAxisTitles(
      LangText(s, Txt::Generating) + QStringLiteral("  ") + LangText(s, Txt::Kwh),
      LangText(s, Txt::Date));
  const int texts[] = {Txt::DayToday, Txt::DayYesterday, Txt::DayBeforeYesterday, Txt::DayCustom,
                       Txt::RestoreZoom};
  const QList<QAction*> actions = DayChartPopupMenu->actions();
  // Position i of the menu takes text i, so the action order set up in buildMenus counts here.
  for (int i = 0; i < actions.size(); ++i) actions[i]->setText(LangText(s, texts[i]));
  for (QAction* a : DetailPopMenu->actions())
    a->setText(LangText(s, FamilyOf(static_cast<Measurement>(a->data().toInt())).titleText));
  lblSelectDate->setText(LangText(s, Txt::SelectDate));
  btnGetDayChart->setText(LangText(s, Txt::Confirm));
  btnCancelDate->setText(LangText(s, Txt::Cancel));
  ShowChartType();  // the plant's badge is a word too
}

void MainCharts::ShowChartType() {
  // What the day chart shows, which the selection need not be: a selection made without a
  // reload (a rebuilt grid selects its first tile) leaves the charts where they are.
  const QString& id = daySubject_;
  lblChartType->setText(id.isEmpty() ? LangText(loads_.state(), Txt::Total)
                                     : QStringLiteral("ID:") + id);
  lblChartType->setStyleSheet(id.isEmpty() ? kTotalBadge : kSingleBadge);
  lblChartType->adjustSize();
  lblChartType->raise();
}

// --- loads ---

void MainCharts::GetDayChart(const QDate& md) {
  // The subject is fixed before loading, so the badge and the live updates describe the chart even
  // when the load fails. An empty selection means the whole plant.
  daySubject_ = selected_;
  ShowChartType();
  if (selected_.isEmpty())
    GetDayChart1(md);
  else
    GetDayChart2(md);
}

void MainCharts::GetDayChart1(const QDate& md) {
  SharedState& s = loads_.state();
  CurDayChartDate = md;
  day.Reset(SlotSize::HalfHour, s.DayChartFrom, s.DayChartTo);
  const int n = s.MaxInverterNum;
  // A provisional scale until the rows are known: 3 inverters give 3600, and with none the chart
  // still gets 1200 instead of an axis of zero height.
  ChartDay->Clear(n > 0 ? n * 1200.0 : 1200.0, day.DayChartCount);
  bool busy = false;
  LoadScope scope(loads_.ui(), busy);
  std::vector<TimedValue> rows;
  // On failure the chart stays cleared, but CurDayChartDate is already set, so live updates for
  // that date still go ahead.
  if (!loads_.Day(md, QString(), Measurement::AcPower, &rows)) return;
  // Plant rows are combined with AddMean, whereas the single-inverter load uses SetLast, where a
  // later row takes its slot.
  for (const TimedValue& row : rows) day.AddMean(row.time, row.value);
  day.Finish();
  ChartDay->SetLeftMax(DayAxisMax(day.CurMaxPower, 1.2));
  ChartDay->Draw(day, 2, 1);
}

void MainCharts::GetDayChart2(const QDate& md) {
  SharedState& s = loads_.state();
  const QString id = selected_.trimmed();
  const double rated = RatedPowerOf(id);
  CurDayChartDate = md;
  day.Reset(SlotSize::FiveMinutes, s.DayChartFrom, s.DayChartTo);
  ChartDay->Clear(rated, day.DayChartCount);
  bool busy = false;
  LoadScope scope(loads_.ui(), busy);
  std::vector<TimedValue> rows;
  if (!loads_.Day(md, id, Measurement::AcPower, &rows)) return;
  for (const TimedValue& row : rows) day.SetLast(row.time, row.value, rated);
  day.Finish();
  ChartDay->SetLeftMax(DayAxisMax(day.CurMaxPower, 1.2));
  // The pair 12 and 6 belongs to five-minute slots, as 2 and 1 does to half-hour slots.
  // AddDayChartNode1 chooses between the same pairs, so a change here must be made there as well.
  ChartDay->Draw(day, 12, 6);
}

// Does not store iYear in CurMonthChartYear. Callers set it themselves, because monthTabChanged
// and UpdateMonthChart rely on it.
void MainCharts::GetMonthChart(int iYear, int iMonth) {
  monthSubject_ = selected_;
  month.Reset(iYear, iMonth);
  ChartMonth->Clear(month.Days());
  bool busy = false;
  LoadScope scope(loads_.ui(), busy);
  std::vector<double> days;
  if (!loads_.Month(iYear, iMonth, selected_, &days)) return;
  // The vector is indexed by day of the month and entry 0 is skipped: a size of 32 fills days 1 to
  // 31, and an empty vector fills none.
  for (int d = 1; d < static_cast<int>(days.size()); ++d) month.SetDay(d, days[d]);
  ChartMonth->Draw(month);
}

void MainCharts::monthTabChanged(int index) {
  pnlSelectDate->hide();
  // tabSignals_ is false while code moves the tab itself and loads the month explicitly
  // afterwards. Otherwise index + 1 is the month, so index 4 loads May of the current chart year.
  if (tabSignals_) GetMonthChart(CurMonthChartYear, index + 1);
}

// --- live updates ---

void MainCharts::AddDayChartNode1() {
  // Date and time come from one reading of the clock, so a point cannot pass the date check for
  // one day and be stored with the time of the next.
  const QDateTime now = clock_.now();
  if (now.date() != CurDayChartDate) return;
  const SharedState& s = loads_.state();
  double value = 0;
  // Uses the subject the chart was loaded for, not the current selection, so that values of
  // another inverter are not mixed into the curve. If that inverter is no longer found, the value
  // stays 0 and is still passed on. Slots are numbered from 1.
  if (!daySubject_.isEmpty()) {
    const int slot = FindInverter(s, daySubject_);
    if (slot > 0) value = s.slot(slot).PowerFive;
  } else {
    for (int i = 1; i <= s.MaxInverterNum; ++i) value += s.slot(i).PowerFive;
  }
  bool raised = false;
  if (day.LiveUpdate(now.time(), value, &raised)) {
    // The slot size tells which load filled the data, and with it which drawing pair applies.
    const bool single = day.Size() == SlotSize::FiveMinutes;
    ChartDay->Draw(day, single ? 12 : 2, single ? 6 : 1);
    if (raised) ChartDay->SetLeftMax(DayAxisMax(value, 1.1));
  }
}

// Writes into today's day number without looking at the month shown, so it may be called only
// while the chart shows the current month; UpdateMonthChart checks that first.
void MainCharts::UpdateMonthChart1() {
  const SharedState& s = loads_.state();
  double value = s.PlantKwhDay;
  if (!monthSubject_.isEmpty()) {
    const int slot = FindInverter(s, monthSubject_);
    value = slot > 0 ? s.slot(slot).KwhDay : 0;
  }
  month.LiveUpdate(clock_.today().day(), value);
  ChartMonth->UpdateBar(month, clock_.today().day());
}

// This chart and the chart window are tested separately because each has its own date: one may
// show an earlier day while the other advances.
void MainCharts::AddDayChartNode() {
  const QDate today = clock_.today();
  if (today == CurDayChartDate) AddDayChartNode1();
  if (chartWindow_ && today == chartWindow_->xCurDayChartDate) chartWindow_->AddDayChartNode2();
}

void MainCharts::UpdateMonthChart() {
  const QDate today = clock_.today();
  // The tab gives the month and CurMonthChartYear the year; both must match, or today's yield
  // would land in the same day of another month. The chart window makes its own check.
  if (pageMonth->currentIndex() + 1 == today.month() && CurMonthChartYear == today.year())
    UpdateMonthChart1();
  if (chartWindow_) chartWindow_->UpdateMonthChart2();
}

void MainCharts::InverterAnswered(const QString& inverterId) {
  if (inverterId == selected_) UpdateDayDCVolChart();
}

void MainCharts::UpdateDayDCVolChart() {
  if (chartWindow_) chartWindow_->UpdateDayDCVolChart();
}

// Goes back to today whatever day was shown. CurDayChartDate has just been set by the load, so the
// window receives the same date.
void MainCharts::GetDayChart() {
  GetDayChart(clock_.today());
  if (chartWindow_) chartWindow_->DayChanged(CurDayChartDate);
}

void MainCharts::GetMonthChart() {
  const QDate today = clock_.today();
  CurMonthChartYear = today.year();
  // Moving the tab would otherwise trigger monthTabChanged and load the month twice. The explicit
  // load is still needed, since no signal is sent when the tab is already the right one.
  tabSignals_ = false;
  pageMonth->setCurrentIndex(today.month() - 1);
  tabSignals_ = true;
  GetMonthChart(CurMonthChartYear, today.month());
  if (chartWindow_) chartWindow_->MonthChanged(pageMonth->currentIndex(), CurMonthChartYear);
}

void MainCharts::ChartSubjectChanged() {
  const QDate today = clock_.today();
  GetDayChart(today);
  CurMonthChartYear = today.year();
  tabSignals_ = false;
  pageMonth->setCurrentIndex(today.month() - 1);
  tabSignals_ = true;
  GetMonthChart(CurMonthChartYear, today.month());
  if (chartWindow_) bringWindowUpToDate();
}

void MainCharts::FollowSelection() {
  const QString& id = selected_;
  // Either chart lagging behind is enough to reload both. The test compares subjects, not whether
  // anything was loaded: both start empty, so an empty selection at that point loads nothing.
  if (daySubject_ != id || monthSubject_ != id) ChartSubjectChanged();
}

void MainCharts::SettingsSaved() {
  // Before any load the date is invalid, and today takes its place. The chart window reloads its
  // own date, which may be another one.
  GetDayChart(CurDayChartDate.isValid() ? CurDayChartDate : clock_.today());
  if (chartWindow_) chartWindow_->ReloadOwnDay();
}

// --- secondary windows ---

void MainCharts::OpenChartWindow() {
  // The window deletes itself on closing, which empties the QPointer, so the next double-click
  // builds a new one.
  if (!chartWindow_) {
    chartWindow_ = new TMainChartForm(loads_.state(), clock_, loads_.ui(), loads_.dialogs(),
                                      history_, selected_);
  }
  bringWindowUpToDate();
}

void MainCharts::bringWindowUpToDate() {
  if (!chartWindow_->isVisible()) {
    // 1000 x 700, centred on the main window.
    const QWidget* main = window();
    chartWindow_->resize(1000, 700);
    // Half the size is taken off the centre: a main window centred at (960, 540) puts the top left
    // corner at (460, 190). A window already visible keeps the size and place the user gave it.
    chartWindow_->move(main->geometry().center() - QPoint(500, 350));
    // Showing comes before BringUpToDate because the first show sets the date field to today, and
    // the date passed below must win over that.
    chartWindow_->show();
  }
  chartWindow_->BringUpToDate(CurDayChartDate.isValid() ? CurDayChartDate : clock_.today(),
                              pageMonth->currentIndex(), CurMonthChartYear);
}

TMeasurementChartForm* MainCharts::MeasurementWindow(Measurement kind) const {
  return measurements_[static_cast<std::size_t>(kind)];
}

void MainCharts::OpenMeasurement(Measurement kind) {
  const QString id = selected_;
  if (id.isEmpty()) return;
  // A reference to the array entry, so the new window is stored there. There is one window per
  // kind, used again for another inverter through PointAt.
  auto& window = measurements_[static_cast<std::size_t>(kind)];
  if (!window) {
    window = new TMeasurementChartForm(FamilyOf(kind), loads_.state(), clock_, loads_.ui(),
                                       loads_.dialogs(), history_);
    window->rMID = id;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // Leaves 15 pixels free on each side: a work area of 1920 x 1040 at the origin gives a
      // window of 1890 x 1010 at (15, 15). Only a new window is placed; an existing one stays
      // where it is.
      const QRect work = screen->availableGeometry();
      window->setGeometry(work.left() + 15, work.top() + 15, work.width() - 30, work.height() - 30);
    }
    window->show();
  }
  window->PointAt(id, clock_.today());
  window->show();
  window->raise();
}

void MainCharts::ShowDetailMenu(const QPoint& globalPos) {
  if (selected_.isEmpty()) return;
  DetailPopMenu->popup(globalPos);
}

bool MainCharts::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dtpChartDate && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Key_Return is the main key and Key_Enter the one on the keypad. Returning true keeps the key
    // from the date field.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      btnGetDayChart->click();
      return true;
    }
  }
  // The date panel can be dragged within the chart.
  const bool mouseEvent =
      event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove;
  if (watched == pnlSelectDate && mouseEvent) {
    const auto* mouse = static_cast<QMouseEvent*>(event);  // only now known to be one
    if (event->type() == QEvent::MouseButtonPress) {
      // Global coordinates are needed because the panel moves under the pointer, which would shift
      // positions measured relative to it.
      dragFrom_ = mouse->globalPosition().toPoint();
      return true;
    }
    if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
      const QPoint now = mouse->globalPosition().toPoint();
      // Adds only the step since the last event. With the panel at (60, 30), a pointer going from
      // (200, 100) to (210, 95) moves it to (70, 25); dragFrom_ then advances so that the step is
      // not counted again.
      pnlSelectDate->move(pnlSelectDate->pos() + now - dragFrom_);
      dragFrom_ = now;
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qzm
