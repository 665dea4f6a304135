/*
 * Shows one inverter's stored values for one day as a chart with a table of the rows under it;
 * wording, kind of data and axis come from the MeasurementFamily given at construction. PointAt
 * and the Refresh button both end in LoadDetail, which empties the views, loads the day's rows
 * through loads_, builds detail from them and fills chart and table. rMID keeps the inverter
 * between loads, so Refresh can change only the day, and bLoading turns away a load requested
 * while it is set.
 */
#include "TMeasurementChartForm.h"

#include "ChartViews.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ChartWindowTools.h"
#include "core/Texts.h"

namespace qzm {

namespace {

// Returns a new item without a parent; the table takes ownership in setItem. Clearing the editable
// flag keeps the stored values read-only.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment align) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(align | Qt::AlignVCenter);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

TMeasurementChartForm::TMeasurementChartForm(const MeasurementFamily& family, SharedState& state,
                                             const Clock& clock, MessageUi& ui, Dialogs& dialogs,
                                             HistoryAccess history, QWidget* parent)
    : BorderlessWindow(FrameLook{}, parent),
      family_(family),
      state_(state),
      clock_(clock),
      loads_(state, ui, dialogs, std::move(history)) {
  setObjectName(QString::fromLatin1(family.instanceName));
  // Closing destroys the object, so it must be created with new, and a pointer kept elsewhere is
  // dead after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint, family.stayOnTop);

  auto* toolBar = new QWidget(body());
  toolBar->setObjectName(QStringLiteral("Panel1"));
  toolBar->setFixedHeight(44);
  lblMID = new QLabel(toolBar);
  auto* tools = new QHBoxLayout(toolBar);
  tools->setContentsMargins(8, 4, 8, 4);
  tools->addWidget(lblMID);
  tools->addSpacing(16);
  // Copies the returned tool pointers into the ChartWindowTools base. This has to come before the
  // connects below, which use those pointers.
  static_cast<ChartWindowTools&>(*this) = AddChartWindowTools(toolBar, tools);
  tools->addStretch(1);

  ChartDay = new DayChartView;
  ChartDay->setObjectName(QStringLiteral("ChartDay"));
  ChartDay->setMinimumHeight(276);
  ChartDay->SetAxisTitles(QString::fromUtf8(family.axisTitle), QStringLiteral("\u65f6\u95f4 Time"));
  ChartDay->SetValueDecimals(2);
  ChartDay->SetPanning(true);
  ChartDay->SetMouseZoom(true);
  DataList = new QTableWidget;
  DataList->setObjectName(QStringLiteral("DataList"));
  DataList->verticalHeader()->hide();
  DataList->verticalHeader()->setDefaultSectionSize(20);
  // Chart, table and splitter are created without a parent: the splitter adopts the first two, and
  // the layout gives the splitter to body().
  splChartTable = new QSplitter(Qt::Vertical);
  splChartTable->addWidget(ChartDay);
  splChartTable->addWidget(DataList);
  // Extra height goes to the table, since the chart's stretch factor is 0.
  splChartTable->setStretchFactor(0, 0);
  splChartTable->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar);
  layout->addWidget(splChartTable, 1);

  connect(btnkWhList, &QPushButton::clicked, this, [this] {
    LoadDetail(dtpChartDate->date(), rMID);
    ChartDay->setFocus();
  });
  connect(btnZoomIn, &QToolButton::clicked, this, [this] { ChartDay->ZoomPercent(110); });
  connect(btnZoomOut, &QToolButton::clicked, this, [this] { ChartDay->ZoomPercent(90); });
  connect(btnRestore, &QToolButton::clicked, ChartDay, &DayChartView::Restore);
  connect(btnLeft, &QToolButton::clicked, this, [this] { ChartDay->ScrollAxis(10); });
  connect(btnRight, &QToolButton::clicked, this, [this] { ChartDay->ScrollAxis(-10); });
  clearTable();
}

// Titles and the date are set on the first show only, so a later show leaves the user's chosen
// date alone.
void TMeasurementChartForm::showEvent(QShowEvent* event) {
  BorderlessWindow::showEvent(event);
  if (!bFirstShow) return;
  bFirstShow = false;
  setWindowTitle(LangText(state_, family_.titleText));
  btnkWhList->setText(LangText(state_, Txt::Refresh));
  lblSelectDate->setText(LangText(state_, Txt::SelectDate));
  lblMID->setText(QStringLiteral("ID: ") + rMID);
  dtpChartDate->setDate(clock_.today());
}

void TMeasurementChartForm::PointAt(const QString& id, const QDate& day) {
  rMID = id;
  lblMID->setText(QStringLiteral("ID: ") + id);
  dtpChartDate->setDate(day);
  LoadDetail(day, id);
}

// clear() also removes the header items, so the labels are set again each time, and after the
// column count, because labels go only to columns that exist.
void TMeasurementChartForm::clearTable() {
  DataList->clear();
  DataList->setRowCount(1);
  DataList->setColumnCount(3);
  DataList->setHorizontalHeaderLabels({LangText(state_, Txt::RowNumber),
                                       LangText(state_, Txt::Time),
                                       LangText(state_, family_.headerText)});
  DataList->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void TMeasurementChartForm::LoadDetail(const QDate& md, const QString& cMID) {
  if (bLoading) return;
  LoadScope scope(loads_.ui(), bLoading);
  const double rated = RatedPowerOf(cMID);
  // Old results go before the load starts, so a failed load leaves an empty chart and one blank
  // row, not another day's values under the new date.
  detail = MeasurementDay{};
  detail.points.Reset(SlotSize::FiveMinutes, state_.DayChartFrom, state_.DayChartTo);
  ChartDay->Clear(family_.InitialAxisMax(rated), detail.points.DayChartCount);
  clearTable();

  std::vector<TimedValue> rows;
  if (!loads_.Day(md, cMID, family_.kind, &rows)) return;
  detail = BuildMeasurementDay(family_, rows, state_.DayChartFrom, state_.DayChartTo, rated);
  // One row is the minimum, so a day without data keeps a blank line like the one clearTable
  // leaves.
  DataList->setRowCount(std::max<int>(static_cast<int>(rows.size()), 1));
  // The station's own date and time format, whatever the system's (which may add a zone).
  const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
  for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
    DataList->setItem(k, 0, Cell(QString::number(k + 1), Qt::AlignHCenter));
    DataList->setItem(k, 1, Cell(QDateTime(md, rows[k].time).toString(timeFormat), Qt::AlignRight));
    // Row k takes text k, so BuildMeasurementDay must deliver one text for each stored row, in the
    // same order.
    DataList->setItem(k, 2, Cell(detail.valueTexts[k], Qt::AlignRight));
  }
  ChartDay->SetLeftMax(detail.axisMax);
  ChartDay->Draw(detail.points, 6, 1);
  // The first view shows the first 30 % of the operating hours.
  ChartDay->SetVisibleRange(0, 0.3 * detail.points.DayChartCount);
  DataList->resizeColumnsToContents();
  for (int c = 0; c < 3; ++c) DataList->setColumnWidth(c, DataList->columnWidth(c) + 4);
}

}  // namespace qzm
