// The charts on real year files and real widgets: the main day and month charts in both
// modes, their live updates and menus, the chart window and a measurement window, and the
// main window's wiring (tile click, number pad, cleared selection, double-clicks) with the
// badge that names what the charts show.
#include "UiFakes.h"
#include "ui/charts/ChartViews.h"
#include "ui/charts/MainCharts.h"
#include "ui/main/InverterGrid.h"
#include "ui/main/ServicePanels.h"
#include "ui/main/TMainForm.h"

#include "Installation.h"
#include "core/Texts.h"
#include "storage/DataModule.h"
#include "storage/HistoryReads.h"
#include "storage/InstallationPaths.h"

#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace qzm::test {
namespace {

// The fixture stops its clock at noon on this day, and several expected positions follow from the
// date: the 15th is month bar 15, and only a day chart of this date takes live values. The year
// also has to match CurDataYear, the file opened in SetUp and the 2026 check in History.
const QDate kToday(2026, 6, 15);

// An installation built once per run and copied for every test.
QString BuiltInstallation() {
  // Both statics live until the process ends, so the directory outlasts every test and is removed
  // at exit. The flag is set even when the build failed: the first test reports the failure, and
  // later tests copy whatever is there instead of building again.
  static QTemporaryDir built;
  static bool done = false;
  if (!done) {
    QString error;
    EXPECT_TRUE(BuildInstallation(built.path(), &error)) << error.toStdString();
    done = true;
  }
  return built.path();
}

// Rebuilds each file under the target by its path relative to the source. With from "/a", the file
// "/a/data/x" leaves "/data/x", slash included, to append to the target. The directory is made
// first because QFile::copy creates none. An existing target file is not replaced, so the target
// should start empty; empty directories are not carried over.
void CopyTree(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString target = to + source.mid(from.size());
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::copy(source, target);
  }
}

class ChartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyTree(BuiltInstallation(), home.path());
    clock.set(QDateTime(kToday, QTime(12, 0)));
    state.iLanguage = 1;
    state.DayChartFrom = 6;
    state.DayChartTo = 20;
    state.CurDataYear = 2026;
    SetInverter(state, 1, "2B00", StatusOn);  // model 1: 260 W
    SetInverter(state, 2, "4A00", StatusOn);  // model 2: 260 W
    dm = std::make_unique<TDM>(state, ReadInstallation(home.path()), ui);
    dm->SetupDetailCon(dm->OpenYearFile(2026));
    reads = std::make_unique<HistoryReads>(state, *dm);
    actions.source = reads.get();
    charts = std::make_unique<MainCharts>(
        state, clock, ui, ui, [this] { return actions.history(); }, selected);
    charts->resize(900, 300);
  }
  void TearDown() override {
    charts.reset();
    reads.reset();
    dm.reset();
  }

  // Stores one five-minute row of one inverter in the file of the row's year. Rows of 2026 go
  // through the detail connection, which stays open; those of another year go through the year
  // connection. A failed ASSERT here leaves only this helper, so the calling test goes on and may
  // show a second failure caused by the first.
  void History(const QDateTime& t, const QString& id, double watts, double kwh, double vdc = 0) {
    QString error;
    ASSERT_FALSE(dm->OpenYearFile(t.date().year()).isEmpty());
    QSqlDatabase& con = t.date().year() == 2026 ? dm->DetailCon : dm->YearCon;
    // The year connection has to be pointed at the right file each time, because one test may
    // write to 2024 and then to 2019. The address comparison tells which of the two connections
    // was chosen.
    if (&con == &dm->YearCon) dm->SetupYearCon(dm->OpenYearFile(t.date().year()));
    ASSERT_TRUE(dm->Connect(con, true));
    ASSERT_TRUE(ExecBound(con,
                          "INSERT INTO DETAILHISTORY(MIID, MIMODEL, MIDATE, MIPOWERFIVE, "
                          "MIPOWERKWHFIVE, MIPOWERVDC) VALUES (?, 1, ?, ?, ?, ?)",
                          {id, t, watts, kwh, vdc}, &error))
        << error.toStdString();
    // Closed again, so the charts open the past year themselves instead of finding a connection
    // left over from the test's own writing.
    if (&con == &dm->YearCon) dm->Connect(con, false);
  }
  // Stores one row of the whole plant. It goes through the 2026 connection whatever the year of
  // the given time, so it is only fit for dates in that year.
  void Total(const QDateTime& t, double watts, double kwh) {
    QString error;
    ASSERT_TRUE(dm->ConnectDetail(true));
    ASSERT_TRUE(ExecBound(dm->DetailCon,
                          "INSERT INTO TOTALPOWER(MIDATE, MIPOWERFIVE, MIPOWERKWHFIVE) "
                          "VALUES (?, ?, ?)",
                          {t, watts, kwh}, &error))
        << error.toStdString();
  }
  static QDateTime At(int h, int m, QDate d = kToday) { return QDateTime(d, QTime(h, m)); }
  // Counts the labels that are really shown; the chart's label lists hold an empty text for every
  // point without one.
  int NonEmpty(const QStringList& texts) const {
    return static_cast<int>(
        std::count_if(texts.begin(), texts.end(), [](const QString& t) { return !t.isEmpty(); }));
  }

  QTemporaryDir home;
  Clock clock;
  SharedState state;
  RecordingUi ui;
  FakeActions actions;
  QString selected;  // the window's selected inverter: the charts' subject
  std::unique_ptr<TDM> dm;
  std::unique_ptr<HistoryReads> reads;
  std::unique_ptr<MainCharts> charts;
};

// Point 1 ends at 6:00 and each further point half an hour later, so point 10 covers the time
// after 10:00 up to and including 10:30. Both morning rows fall in it and give (800 + 900) / 2 =
// 850. The count is two points for each of the 14 hours, plus the one at 6:00 and the leading
// point 0.
TEST_F(ChartsTest, TotalDayOfHalfHourMeans) {
  Total(At(10, 5), 800, 0.1);
  Total(At(10, 30), 900, 0.1);
  Total(At(5, 25), 700, 0.1);  // before the first half hour (ending 6:00): dropped
  charts->GetDayChart(kToday);
  const QList<QPointF> points = charts->ChartDay->Points();
  ASSERT_EQ(points.size(), 30);  // points 0 .. 29
  EXPECT_DOUBLE_EQ(points[10].y(), 850);
  EXPECT_DOUBLE_EQ(points[0].y(), 0);
  EXPECT_DOUBLE_EQ(charts->ChartDay->LeftMax(), 1100);
  const QStringList slotTexts = charts->ChartDay->SlotLabels();
  EXPECT_EQ(slotTexts[1], "6:00");
  EXPECT_EQ(slotTexts[3], "7:00");
  EXPECT_EQ(slotTexts[29], "20:00");
  // One label for each full hour from 6:00 to 20:00; the half hours between them stay blank.
  EXPECT_EQ(NonEmpty(slotTexts), 15);
  EXPECT_EQ(charts->ChartDay->ValueLabels()[10], "850");
  EXPECT_EQ(NonEmpty(charts->ChartDay->ValueLabels()), 1);
  EXPECT_EQ(charts->lblChartType->text(), "Total");

  // A live 950 W at 10:12 replaces the point and keeps the axis at 1100.
  clock.set(At(10, 12));
  // The live plant value is the sum over the inverters, 500 + 450. It takes the place of the
  // stored mean of 850 instead of being averaged with it.
  state.slot(1).PowerFive = 500;
  state.slot(2).PowerFive = 450;
  charts->AddDayChartNode();
  EXPECT_DOUBLE_EQ(charts->ChartDay->Points()[10].y(), 950);
  EXPECT_DOUBLE_EQ(charts->ChartDay->LeftMax(), 1100);
  // After the operating window nothing moves.
  const QList<QPointF> before = charts->ChartDay->Points();
  clock.set(At(20, 30));
  // Large enough to change both the curve and the axis if the update were let through at 20:30,
  // half an hour past the end of the chart.
  state.slot(1).PowerFive = 5000;
  charts->AddDayChartNode();
  EXPECT_EQ(charts->ChartDay->Points(), before);
  EXPECT_DOUBLE_EQ(charts->ChartDay->LeftMax(), 1100);
}

// The clock says the 15th while the chart shows the 14th. A live value may only enter a chart of
// the current day, otherwise the 400 W would appear at yesterday's noon. A day without rows still
// gets a full row of zero points and an axis up to 100, so the chart never has an empty range.
TEST_F(ChartsTest, EmptyDaysAndYesterdayIgnoreLiveValues) {
  charts->GetDayChart(kToday.addDays(-1));
  EXPECT_EQ(NonEmpty(charts->ChartDay->ValueLabels()), 0);
  EXPECT_DOUBLE_EQ(charts->ChartDay->LeftMax(), 100);
  for (const QPointF& p : charts->ChartDay->Points()) EXPECT_EQ(p.y(), 0);
  state.slot(1).PowerFive = 400;
  charts->AddDayChartNode();
  for (const QPointF& p : charts->ChartDay->Points()) EXPECT_EQ(p.y(), 0);
}

// One inverter is drawn in five-minute points: 6:00 is point 1, so 10:00 is 1 + 4 x 12 = 49, and
// 20:00 is 1 + 14 x 12 = 169. The stored 300 W is cut to the 260 W of model 1. The row of 4A00
// would land on point 50, which must stay at zero.
TEST_F(ChartsTest, SingleDayCapsAtTheRatedPowerAndLabelsHours) {
  selected = "2B00";
  History(At(10, 0), "2B00", 300, 0.02);
  History(At(10, 5), "4A00", 100, 0.01);  // another inverter
  charts->GetDayChart(kToday);
  const QList<QPointF> points = charts->ChartDay->Points();
  ASSERT_EQ(points.size(), 170);
  EXPECT_DOUBLE_EQ(points[49].y(), 260);
  EXPECT_DOUBLE_EQ(points[50].y(), 0);
  const QStringList slotTexts = charts->ChartDay->SlotLabels();
  EXPECT_EQ(slotTexts[1], "6:00");
  EXPECT_EQ(slotTexts[13], "7:00");
  EXPECT_EQ(slotTexts[169], "20:00");
  EXPECT_EQ(NonEmpty(slotTexts), 15);
  EXPECT_EQ(charts->lblChartType->text(), "ID:2B00");
}

// Bar 0 carries the year as its label and no day, so a bar's index is the day of the month;
// February of the leap year 2024 gives 29 days and 30 bars. Tabs count from zero, so index 2 is
// March. A tab keeps the year and the menu keeps the month, which the last steps check in both
// directions.
TEST_F(ChartsTest, MonthBarsYearMenuAndTabs) {
  History(At(9, 0, QDate(2024, 2, 29)), "2B00", 100, 1.5);
  History(At(9, 0, QDate(2019, 3, 2)), "2B00", 100, 2.25);
  selected = "2B00";
  charts->GetMonthChart(2024, 2);
  const QStringList labels = charts->ChartMonth->BarLabels();
  ASSERT_EQ(labels.size(), 30);  // bars 0 .. 29
  EXPECT_EQ(labels[0], "2024");
  EXPECT_EQ(labels[29], "29");
  EXPECT_DOUBLE_EQ(charts->ChartMonth->Bars()[29], 1.5);
  EXPECT_EQ(NonEmpty(charts->ChartMonth->ValueLabels()), 1);

  charts->pageMonth->setCurrentIndex(2);  // March of CurMonthChartYear
  // The menu holds groups of years, each a submenu. The entry is found by the year in its data, so
  // the wording of the menu can change without breaking the search.
  QAction* year2019 = nullptr;
  for (QAction* group : charts->MonthChartPopupMenu->actions())
    for (QAction* a : group->menu()->actions())
      if (a->data().toInt() == 2019) year2019 = a;
  ASSERT_NE(year2019, nullptr);
  year2019->trigger();
  EXPECT_EQ(charts->month.Year(), 2019);
  EXPECT_EQ(charts->month.Month(), 3);
  EXPECT_DOUBLE_EQ(charts->ChartMonth->Bars()[2], 2.25);
  charts->pageMonth->setCurrentIndex(3);
  EXPECT_EQ(charts->month.Year(), 2019);
  EXPECT_EQ(charts->month.Month(), 4);
}

// A past year without a file has no history: empty charts, no box, and no file made.
TEST_F(ChartsTest, PastYearWithoutAFileShowsEmptyChartsAndMakesNoFile) {
  const QString file = dm->YearFilePath(2021);
  // Makes sure no such file is left from the built installation; removing one that does not exist
  // does no harm.
  QFile::remove(file);
  charts->GetDayChart(QDate(2021, 5, 1));
  charts->GetMonthChart(2021, 5);
  EXPECT_TRUE(ui.boxes.empty());
  // The wait cursor must be taken back on this early way out too, or the application would keep
  // showing it.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ChartsTest, UnreadableYearFileSaysWhyInsteadOfAnEmptyChart) {
  const QString file = dm->OpenYearFile(2021);
  {
    QFile damaged(file);
    ASSERT_TRUE(damaged.resize(damaged.size() / 3));
  }
  charts->GetDayChart(QDate(2021, 5, 1));
  charts->GetMonthChart(2021, 5);
  ASSERT_EQ(ui.boxes.size(), 2u);
  for (const auto& box : ui.boxes) {
    EXPECT_EQ(box.caption, LangText(state, Txt::SystemMessage));
    EXPECT_TRUE(box.text.startsWith("Cannot read the history: ")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(file)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("File size is less than expected")) << box.text.toStdString();
  }
}

TEST_F(ChartsTest, ChartWindowDcVoltageZoomAndOneWindow) {
  selected = "2B00";
  History(At(10, 0), "2B00", 200, 0.02, 108);
  History(At(10, 5), "2B00", 210, 0.02, 120);  // above 108 V: not drawn
  History(At(10, 10), "2B00", 210, 0.02, 34);
  charts->GetDayChart(kToday);
  charts->OpenChartWindow();
  TMainChartForm* window = charts->ChartWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->pnlDcVoltage->isVisible());
  const QList<QPointF> dc = window->ChartDCVol->Points();
  ASSERT_EQ(dc.size(), 170);
  EXPECT_DOUBLE_EQ(dc[49].y(), 108);
  EXPECT_DOUBLE_EQ(dc[50].y(), 0);
  EXPECT_DOUBLE_EQ(dc[51].y(), 34);
  EXPECT_DOUBLE_EQ(window->ChartDCVol->LeftMax(), 150);  // 1.5 x 108 > 50: (4 + 1) x 30

  struct Step {
    QToolButton* button;
    int level;
    int spacing;
  };
  const Step steps[] = {{window->btnZoomIn, 1, 4},  {window->btnZoomIn, 2, 3},
                        {window->btnZoomIn, 3, 2},  {window->btnZoomOut, 2, 3},
                        {window->btnRestore, 0, 5}, {window->btnZoomIn, 1, 4}};
  for (const Step& s : steps) {
    s.button->click();
    EXPECT_EQ(window->xDayZoom, s.level);
    EXPECT_EQ(window->xDCVolZoom, s.level);
    EXPECT_EQ(ZoomLabelSpacing(window->xDayZoom), s.spacing);
  }
  // A live update after a poll cycle keeps the part of the day the operator looks at.
  const double zoomedMin = window->ChartDay->VisibleMin();
  const double zoomedMax = window->ChartDay->VisibleMax();
  ASSERT_LT(zoomedMax - zoomedMin, 169);
  clock.set(QDateTime(kToday, QTime(12, 5)));
  charts->AddDayChartNode();
  EXPECT_DOUBLE_EQ(window->ChartDay->VisibleMin(), zoomedMin);
  EXPECT_DOUBLE_EQ(window->ChartDay->VisibleMax(), zoomedMax);
  window->btnkWhList->click();  // Refresh
  EXPECT_EQ(window->xDayZoom, 0);
  EXPECT_DOUBLE_EQ(window->ChartDay->VisibleMax(), 169);

  // A second opening reloads the same window.
  charts->OpenChartWindow();
  EXPECT_EQ(charts->ChartWindow(), window);
  int windows = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "MainChartForm") ++windows;
  EXPECT_EQ(windows, 1);
  window->close();
}

// Opening the window is enough to fill it; no day chart is loaded first. The list and the curve
// both cut 300 W to the rated 260 W, while 120.5 W passes unchanged. The row at 6:00 is the first
// in the list but point 1 of the curve, because point 0 lies before the first hour.
TEST_F(ChartsTest, MeasurementWindowListsAndDraws) {
  selected = "2B00";
  History(At(6, 0), "2B00", 300, 0.02);
  History(At(6, 5), "2B00", 120.5, 0.02);
  charts->OpenMeasurement(Measurement::AcPower);
  TMeasurementChartForm* window = charts->MeasurementWindow(Measurement::AcPower);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->objectName(), "ACPowerChartForm");
  EXPECT_EQ(window->lblMID->text(), "ID: 2B00");
  ASSERT_EQ(window->DataList->rowCount(), 2);
  EXPECT_EQ(window->DataList->item(0, 1)->text(), "2026-06-15 06:00:00");
  EXPECT_EQ(window->DataList->horizontalHeaderItem(2)->text(), "AC Power");
  EXPECT_EQ(window->DataList->item(0, 2)->text(), "260W");
  EXPECT_EQ(window->DataList->item(1, 2)->text(), "120.5W");
  EXPECT_DOUBLE_EQ(window->ChartDay->Points()[1].y(), 260);
  EXPECT_DOUBLE_EQ(window->ChartDay->LeftMax(), 390);  // 1.4 x 260 / 130 -> 3 x 130
  // The window opens on the first 30 percent of the day, 50.7 of 169 points, rather than on the
  // whole of it.
  EXPECT_DOUBLE_EQ(window->ChartDay->VisibleMax(), 0.3 * 169);
  // The other windows stay closed; the same entry again reuses the window.
  EXPECT_EQ(charts->MeasurementWindow(Measurement::AcCurrent), nullptr);
  charts->OpenMeasurement(Measurement::AcPower);
  EXPECT_EQ(charts->MeasurementWindow(Measurement::AcPower), window);
  window->close();
}

// The link says which inverter answered; the chart window's DC-voltage curve follows only
// the answer of the inverter the charts show.
TEST_F(ChartsTest, OnlyTheSubjectsAnswerMovesTheDcVoltageCurve) {
  selected = "2B00";
  charts->GetDayChart(kToday);
  charts->OpenChartWindow();
  TMainChartForm* window = charts->ChartWindow();
  ASSERT_NE(window, nullptr);
  // The raw value counts ten-thousandths of a volt, so 350000 is 35 V. The two inverters differ,
  // so a curve fed from the wrong slot would show 42.
  state.slot(1).DcVoltage = 350000;  // 2B00: 35 V
  state.slot(2).DcVoltage = 420000;  // 4A00: 42 V
  // No history was stored, so the curve starts at zero and its highest point can only come from a
  // live answer.
  const auto highest = [window] {
    double top = 0;
    for (const QPointF& p : window->ChartDCVol->Points()) top = std::max(top, p.y());
    return top;
  };
  charts->InverterAnswered("4A00");
  EXPECT_DOUBLE_EQ(highest(), 0);
  charts->InverterAnswered("2B00");
  EXPECT_DOUBLE_EQ(highest(), 35);
  window->close();
}

// The main window: a tile click reloads both charts for that inverter, clearing the selection
// goes back to the plant, double-clicks open one chart window.
TEST_F(ChartsTest, MainWindowFollowsTheSelection) {
  History(At(10, 0), "4A00", 123, 0.5);
  Total(At(10, 0), 400, 1.0);
  actions.onLoad = [this] {
    state.iLanguage = 1;
    state.bFirstRun = false;
    state.ModemID = "12345678";
  };
  TMainForm form(state, {}, actions, clock, PlainPower());
  form.resize(1400, 900);
  form.FormFirstShow();
  MainCharts* c = form.charts;
  EXPECT_EQ(c->lblChartType->text(), "Total");
  EXPECT_EQ(c->ChartDay->Points().size(), 30);

  InverterGrid& grid = *form.DetailList;
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(2, 1).center());
  EXPECT_EQ(form.selection().CurSelMIID, "4A00");
  EXPECT_EQ(c->lblChartType->text(), "ID:4A00");
  ASSERT_EQ(c->ChartDay->Points().size(), 170);
  EXPECT_DOUBLE_EQ(c->ChartDay->Points()[49].y(), 123);
  EXPECT_DOUBLE_EQ(c->ChartMonth->Bars()[15], 0.5);

  // Cleared by the link (a passed connection test, a disconnect): the charts follow as well.
  static_cast<PlantView&>(form).ClearGridSelection();
  EXPECT_EQ(c->lblChartType->text(), "Total");
  EXPECT_EQ(c->ChartDay->Points().size(), 30);
  EXPECT_DOUBLE_EQ(c->ChartMonth->Bars()[15], 1.0);

  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(2, 1).center());
  EXPECT_EQ(c->lblChartType->text(), "ID:4A00");
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(9, 3).center());
  EXPECT_EQ(form.selection().CurSelMIID, "");
  EXPECT_EQ(c->lblChartType->text(), "Total");
  EXPECT_EQ(c->ChartDay->Points().size(), 30);
  EXPECT_DOUBLE_EQ(c->ChartMonth->Bars()[15], 1.0);

  QTest::mouseDClick(c->ChartDay->viewport(), Qt::LeftButton);
  TMainChartForm* window = c->ChartWindow();
  ASSERT_NE(window, nullptr);
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(1, 1).center());
  EXPECT_EQ(c->ChartWindow(), window);
  EXPECT_EQ(form.selection().CurSelMIID, "2B00");
  EXPECT_TRUE(window->pnlDcVoltage->isVisible());
  window->close();
}

// The badge names what the charts show. A slot chosen on the control panel's number pad is a
// selection like a tile click's: the charts follow it. A selection the charts do not follow
// (a rebuilt grid selects its first tile) leaves the badge, and the live values, on what the
// charts show.
TEST_F(ChartsTest, TheBadgeNamesWhatTheChartsShow) {
  History(At(10, 0), "4A00", 123, 0.5);
  Total(At(10, 0), 400, 1.0);
  actions.onLoad = [this] {
    state.iLanguage = 1;
    state.bFirstRun = false;
    state.ModemID = "12345678";
  };
  TMainForm form(state, {}, actions, clock, PlainPower());
  form.resize(1400, 900);
  form.FormFirstShow();
  MainCharts* c = form.charts;
  ControlPanel* cp = form.servicePanels->control;

  QTest::mouseClick(cp->btnNum[2], Qt::LeftButton);
  EXPECT_EQ(form.selection().CurSelMIID, "4A00");
  EXPECT_EQ(c->lblChartType->text(), "ID:4A00");
  ASSERT_EQ(c->ChartDay->Points().size(), 170);  // the inverter's five-minute curve
  EXPECT_DOUBLE_EQ(c->ChartDay->Points()[49].y(), 123);
  EXPECT_DOUBLE_EQ(c->ChartMonth->Bars()[15], 0.5);
  QTest::mouseClick(cp->btnClearNum, Qt::LeftButton);
  EXPECT_EQ(c->lblChartType->text(), "Total");
  EXPECT_EQ(c->ChartDay->Points().size(), 30);
  EXPECT_DOUBLE_EQ(c->ChartMonth->Bars()[15], 1.0);

  // Rebuilt, as after an inverter-list save: slot 1 is selected, the charts stay on the plant.
  static_cast<PlantView&>(form).SetList();
  EXPECT_EQ(form.selection().CurSelMIID, "2B00");
  EXPECT_EQ(c->ChartDay->Points().size(), 30);
  EXPECT_EQ(c->lblChartType->text(), "Total");
  clock.set(At(10, 12));
  state.slot(1).PowerFive = 500;
  state.slot(2).PowerFive = 450;
  state.slot(1).KwhDay = 2;
  state.slot(2).KwhDay = 3;
  state.PlantKwhDay = 5;
  c->AddDayChartNode();
  c->UpdateMonthChart();
  EXPECT_DOUBLE_EQ(c->ChartDay->Points()[10].y(), 950);  // the plant's, not 2B00's 500
  EXPECT_DOUBLE_EQ(c->ChartMonth->Bars()[15], 5);
}

// However the operator narrowed the chart window's day charts (buttons, scrolling, dragging
// the view), the live updates after a poll cycle keep that part of the day in view.
TEST_F(ChartsTest, LiveUpdatesKeepTheChartWindowsZoomAndPan) {
  struct Case {
    const char* name;
    std::function<void(TMainChartForm*)> narrow;
  } cases[] = {
      {"zoomed in twice",
       [](TMainChartForm* w) {
         w->btnZoomIn->click();
         w->btnZoomIn->click();
       }},
      {"zoomed, then scrolled",
       [](TMainChartForm* w) {
         w->btnZoomIn->click();
         w->btnLeft->click();
         w->btnLeft->click();
       }},
      {"zoomed, then dragged",
       [](TMainChartForm* w) {
         w->btnZoomIn->click();
         QWidget* v = w->ChartDay->viewport();
         const QPoint from = v->rect().center();
         QTest::mousePress(v, Qt::LeftButton, {}, from);
         // Built by hand to look like a move during a drag: no button caused the event, but the
         // left one is held down.
         QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(-80, 0)),
                          v->mapToGlobal(QPointF(from + QPoint(-80, 0))), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(v, &move);
         QTest::mouseRelease(v, Qt::LeftButton, {}, from + QPoint(-80, 0));
       }},
  };
  selected = "2B00";
  History(At(10, 0), "2B00", 200, 0.02, 108);
  charts->GetDayChart(kToday);
  charts->OpenChartWindow();
  TMainChartForm* window = charts->ChartWindow();
  ASSERT_NE(window, nullptr);
  // Size and layout must be settled before the drag, which works in pixels of the shown chart.
  window->resize(900, 600);
  QApplication::processEvents();
  int minute = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the whole day, so the zoom of the case before does not add up.
    window->btnRestore->click();
    c.narrow(window);
    const double min = window->ChartDay->VisibleMin(), max = window->ChartDay->VisibleMax();
    const double dcMin = window->ChartDCVol->VisibleMin(), dcMax = window->ChartDCVol->VisibleMax();
    ASSERT_LT(max - min, 169);
    // Runs at 12:10, 12:15 and 12:20, so each case updates a different five-minute point.
    clock.set(QDateTime(kToday, QTime(12, minute += 5)));
    charts->AddDayChartNode();
    charts->UpdateDayDCVolChart();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(window->ChartDay->VisibleMin(), min);
    EXPECT_DOUBLE_EQ(window->ChartDay->VisibleMax(), max);
    EXPECT_DOUBLE_EQ(window->ChartDCVol->VisibleMin(), dcMin);
    EXPECT_DOUBLE_EQ(window->ChartDCVol->VisibleMax(), dcMax);
  }
  window->close();
}

// What the eye needs of any chart: the left axis's numbers on round grid lines, grouped as the
// point labels are; its title whole, above the plot; no two value labels over each other.
void ExpectReadable(QChartView* view, const QRectF& title, const QList<QRectF>& labels) {
  auto* axis = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Vertical).value(0));
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
  EXPECT_EQ(axis->tickAnchor(), 0);
  const double step = axis->tickInterval();
  // Reduces the step to a number from 1 up to 10: for 200 the power is 100 and the result 2, which
  // passes; a step of 30 gives 3 and fails. The comparison allows for rounding in the logarithm
  // and the division. Together with the anchor at 0, the grid lines fall on whole multiples of the
  // step.
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
  EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
              std::abs(mantissa - 5) < 1e-9)
      << step;
  EXPECT_TRUE(view->chart()->localizeNumbers());
  EXPECT_EQ(view->chart()->locale().toString(18116100.0, 'f', 0), "18,116,100");
  const QRectF plot = view->chart()->plotArea();
  EXPECT_TRUE(QRectF(view->rect()).contains(title)) << title.width() << " x " << title.height();
  EXPECT_LE(title.bottom(), plot.top());
  // Compares each pair of labels once.
  for (int i = 0; i < labels.size(); ++i)
    for (int j = 0; j < i; ++j) EXPECT_FALSE(labels[i].intersects(labels[j])) << i << " " << j;
}

// Month bars of a large plant in a narrow chart: the value labels that would collide are raised
// or left out, never drawn over each other; the axis reads like the labels.
TEST(ChartViewLayout, LargeMonthValuesNeverOverlap) {
  MonthChartData data;
  data.Reset(2026, 6);
  // Three nearly equal values take turns, so neighbouring labels sit at almost the same height and
  // compete for the same space. At 700 pixels a bar has less than 24 for itself, far too few for a
  // number such as 15,096,678.
  for (int d = 1; d <= 30; ++d) data.SetDay(d, 15096678 + 37000.0 * (d % 3));
  data.CurMaxPowerKWH = 15096678 + 74000.0;
  MonthChartView view;
  view.resize(700, 300);
  view.SetAxisTitles(QStringLiteral("\u7535\u91cfGenerating(kWh)"), QStringLiteral("Date"));
  view.show();
  view.Draw(data);
  QApplication::processEvents();
  const QList<QRectF> shown = view.ShownValueLabels();
  // The lower bound keeps the view from passing by hiding its labels altogether.
  EXPECT_GE(shown.size(), 3);
  EXPECT_LT(shown.size(), 30);  // thirty such labels cannot all stand side by side
  ExpectReadable(&view, view.LeftTitleBox(), shown);
}

// A full day of half-hour means, a label wanted over every point, in the day chart as a
// 1024-pixel and a 1600-pixel window give it: the labels that are shown stand apart, each right
// over its own point, none raised into a stack over the curve.
TEST(ChartViewLayout, DayLabelsStandOverTheirPoints) {
  DayChartData data;
  data.Reset(SlotSize::HalfHour, 6, 20);
  for (int i = 1; i < data.DayChartCount; ++i)
    data.DayChartY[i] = 12000 * std::sin(3.14159 * i / data.DayChartCount) + 37 * i;
  for (QSize size : {QSize(250, 240), QSize(390, 370)}) {
    SCOPED_TRACE(size.width());
    DayChartView view;
    view.resize(size);
    view.SetAxisTitles(QStringLiteral("Output Power  W"), QStringLiteral("Time"));
    view.show();
    view.Clear(30000, data.DayChartCount);
    view.Draw(data, 2, 1);
    QApplication::processEvents();
    const QList<QRectF> shown = view.ShownValueLabels();
    EXPECT_GE(shown.size(), 3);
    QList<QPointF> at;
    for (const QPointF& p : view.Points())
      at << view.chart()->mapToPosition(p, view.chart()->series().first());
    for (int i = 0; i < shown.size(); ++i) {
      for (int j = 0; j < i; ++j) EXPECT_FALSE(shown[i].intersects(shown[j])) << i << " " << j;
      const bool onItsPoint = std::any_of(at.begin(), at.end(), [&](const QPointF& p) {
        return std::abs(shown[i].center().x() - p.x()) < 1.5 && shown[i].bottom() <= p.y() &&
               shown[i].bottom() >= p.y() - 3;
      });
      EXPECT_TRUE(onItsPoint) << "label " << i << " raised off its point";
    }
    // A lone value (the first answers of a morning) keeps its label wherever it stands.
    DayChartData lone;
    lone.Reset(SlotSize::HalfHour, 6, 20);
    lone.DayChartY[7] = 12054;
    view.Draw(lone, 2, 1);
    QApplication::processEvents();
    EXPECT_EQ(view.ShownValueLabels().size(), 1);
  }
}

// The chart windows' bilingual titles at the smallest sizes the windows are given.
TEST_F(ChartsTest, ChartWindowTitlesFitAndLabelsStandApart) {
  selected = "2B00";
  // Forty points in a row from 10:00 to 13:15, so that many value labels want a place next to each
  // other. The 100 V stays under the limit of 108 and is therefore drawn as well.
  for (int m = 0; m < 40; ++m) History(At(10, 0).addSecs(300 * m), "2B00", 7958 + m, 0.02, 100);
  charts->GetDayChart(kToday);
  charts->OpenChartWindow();
  TMainChartForm* window = charts->ChartWindow();
  ASSERT_NE(window, nullptr);
  for (QSize size : {QSize(500, 420), QSize(1000, 660)}) {
    SCOPED_TRACE(size.width());
    // The same window is resized, so titles and labels must be laid out again for the new size and
    // not only at opening.
    window->resize(size);
    QApplication::processEvents();
    EXPECT_EQ(window->ChartDCVol->LeftTitle(), "DC\u7535\u538b DC Voltage (V)");
    ExpectReadable(window->ChartDCVol, window->ChartDCVol->LeftTitleBox(),
                   window->ChartDCVol->ShownValueLabels());
    ExpectReadable(window->ChartDay, window->ChartDay->LeftTitleBox(),
                   window->ChartDay->ShownValueLabels());
    ExpectReadable(window->ChartMonth, window->ChartMonth->LeftTitleBox(),
                   window->ChartMonth->ShownValueLabels());
  }
  window->close();
}

}  // namespace
}  // namespace qzm::test
