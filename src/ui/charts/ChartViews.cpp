#include "ChartViews.h"

#include "core/charts/ChartLayout.h"

#include <QAreaSeries>
#include <QBarSet>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace qzm {

namespace {

const QColor kBackground(42, 42, 42);
const QColor kAxis(160, 160, 160);
const QColor kText(220, 220, 220);
const QColor kFill(255, 128, 64);

// The chart has no parent here; the QChartView constructor it is passed to takes ownership.
QChart* DarkChart() {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundBrush(kBackground);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(4, 4, 4, 4));
  return chart;
}

void StyleAxis(QAbstractAxis* axis) {
  axis->setLinePenColor(kAxis);
  axis->setLabelsColor(kText);
  axis->setTitleBrush(kText);
  axis->setGridLineColor(QColor(70, 70, 70));
  QFont f = axis->labelsFont();
  f.setPointSize(8);
  axis->setLabelsFont(f);
  f.setPointSize(9);
  axis->setTitleFont(f);
}

// A text drawn over the chart in the chart's text colour.
QGraphicsSimpleTextItem* TextOver(QChart* chart, int pointSize) {
  auto* item = new QGraphicsSimpleTextItem(chart);
  item->setBrush(kText);
  QFont f = item->font();
  f.setPointSize(pointSize);
  item->setFont(f);
  item->setZValue(10);
  return item;
}

QGraphicsSimpleTextItem* ValueItem(QChart* chart) {
  QGraphicsSimpleTextItem* item = TextOver(chart, 7);
  item->hide();
  return item;
}

// Puts each label centred over its value position (`at`, with `show` saying whether it has
// one), inside the plot area only; a label that would overlap an earlier one is raised above it
// or left out.
void PlaceOver(QChart* chart, const QList<QGraphicsSimpleTextItem*>& items,
               const QList<QPointF>& at, const QList<bool>& show) {
  const QRectF plot = chart->plotArea();
  QList<QRectF> boxes;
  for (int i = 0; i < items.size(); ++i) {
    // The size check comes first because it guards the list access. One pixel of slack keeps a
    // point on the plot's edge, such as slot 0 or a value at the axis maximum, from being lost to
    // rounding.
    const bool wanted = i < show.size() && show[i] && plot.adjusted(-1, -1, 1, 1).contains(at[i]);
    const QRectF r = items[i]->boundingRect();
    // The box ends one pixel above its point: a 30 by 12 label for (100, 50) covers x 85 to 115
    // and y 37 to 49. Unwanted labels still add an empty box, so that boxes, items and results
    // share one index.
    boxes << (wanted ? QRectF(at[i].x() - r.width() / 2, at[i].y() - r.height() - 1, r.width(),
                              r.height())
                     : QRectF());
  }
  const QList<bool> placed = PlaceLabels(&boxes, plot);
  for (int i = 0; i < items.size(); ++i) {
    items[i]->setVisible(placed[i]);
    if (placed[i]) items[i]->setPos(boxes[i].topLeft());
  }
}

// The left axis's title is a caption over the axis, written across: turned upright it is cut to
// the plot's height, and turned Chinese and Latin glyphs run into each other.
QGraphicsSimpleTextItem* NewLeftTitle(QChart* chart) {
  return TextOver(chart, 9);
}

// Room above the plot for the caption, clear of the axis's top number, which stands half its
// height above the plot.
void SetLeftTitle(QChart* chart, QValueAxis* axis, QGraphicsSimpleTextItem* title,
                  const QString& text) {
  // The axis's own title stays empty, or Qt would draw it as well and reserve room for it.
  axis->setTitleText(QString());
  title->setText(text);
  // The 10 pixels cover the gap of 8 that PlaceLeftTitle leaves above the plot. A caption 15
  // pixels high gives a top margin of 4 + 25 = 29; an empty one returns it to the 4 of DarkChart.
  const int room = text.isEmpty() ? 0 : static_cast<int>(title->boundingRect().height()) + 10;
  QMargins m = chart->margins();
  m.setTop(4 + room);
  chart->setMargins(m);
}

// Depends on the current plot area, so it has to run again after each new layout.
void PlaceLeftTitle(QChart* chart, QGraphicsSimpleTextItem* title) {
  const QRectF plot = chart->plotArea();
  title->setPos(chart->margins().left() + 2, plot.top() - title->boundingRect().height() - 8);
}

QList<QRectF> ShownBoxes(const QList<QGraphicsSimpleTextItem*>& items) {
  QList<QRectF> boxes;
  for (const QGraphicsSimpleTextItem* item : items)
    if (item->isVisible()) boxes << item->sceneBoundingRect();
  return boxes;
}

// A value axis whose numbers sit on round grid lines, grouped as the point labels are
// ("18,000,000"). Its range is set through SetRoundRange only.
void RoundValueAxis(QChart* chart, QValueAxis* axis) {
  chart->setLocalizeNumbers(true);
  chart->setLocale(QLocale(QLocale::English));
  axis->setTickType(QValueAxis::TicksDynamic);
  // Dynamic ticks are counted from the anchor, so with 0 they fall on multiples of the step
  // whatever the range.
  axis->setTickAnchor(0);
  axis->setTickInterval(1);
}

// The axis lays its ticks out at once on every change: the step is widened before the range
// grows and narrowed after it shrank, so no layout ever meets millions of ticks.
void SetRoundRange(QValueAxis* axis, double min, double max) {
  const AxisTicks t = RoundTicks(max - min, 6);
  // Say the step goes from 20 to 3,000,000: the larger one is in force before the range grows. On
  // the way back it stays in force until the range has shrunk, and only the last line sets 20.
  axis->setTickInterval(std::max(t.step, axis->tickInterval()));
  axis->setLabelFormat(QStringLiteral("%.") + QString::number(t.decimals) + QLatin1Char('f'));
  axis->setRange(min, max);
  axis->setTickInterval(t.step);
}

const QList<QColor>& Palette() {
  static const QList<QColor> colours = {
      QColor(255, 128, 64), QColor(0, 148, 219),   QColor(120, 200, 80),  QColor(255, 200, 40),
      QColor(200, 90, 200), QColor(60, 200, 200),  QColor(230, 80, 80),   QColor(150, 150, 255),
      QColor(180, 220, 0),  QColor(255, 150, 180), QColor(100, 170, 120), QColor(210, 160, 90)};
  return colours;
}

// Texts under positions of the bottom axis (index = position), drawn by us: a label that
// would crowd the previous one is left out, so a narrow chart shows every other hour, say.
void PlaceAxisTexts(QChart* chart, QAbstractSeries* series, QList<QGraphicsSimpleTextItem*>* items,
                    const QStringList& texts) {
  // Items are only ever added; those beyond the texts are hidden in the loop below. The chart is
  // their parent and deletes them.
  while (items->size() < texts.size()) {
    auto* item = new QGraphicsSimpleTextItem(chart);
    item->setBrush(kText);
    QFont f = item->font();
    f.setPointSize(8);
    item->setFont(f);
    items->append(item);
  }
  const QRectF plot = chart->plotArea();
  // Far to the left of any plot, so the first label never counts as crowded.
  double lastRight = -1e9;
  for (int i = 0; i < items->size(); ++i) {
    QGraphicsSimpleTextItem* item = items->at(i);
    if (i >= texts.size() || texts[i].isEmpty()) {
      item->hide();
      continue;
    }
    item->setText(texts[i]);
    // Mapping through the series makes the texts follow zoom and scroll; only x is used.
    const double x = chart->mapToPosition(QPointF(i, 0), series).x();
    const double w = item->boundingRect().width();
    // A label 20 wide at x 100 ends at 110, so the next one must start at 116 or later. One that
    // is left out does not move lastRight, so it takes no room from its successor.
    if (x < plot.left() - 1 || x > plot.right() + 1 || x - w / 2 < lastRight + 6) {
      item->hide();
      continue;
    }
    item->setPos(x - w / 2, plot.bottom() + 3);
    item->show();
    lastRight = x + w / 2;
  }
}

// The bottom axis keeps its line, grid, title and the room of its labels; the labels
// themselves give way to ours.
void HideAxisLabels(QAbstractAxis* axis) {
  // Has to come after StyleAxis, which gives the labels a visible colour again.
  axis->setLabelsColor(Qt::transparent);
}

}  // namespace

QString ChartNumber(double v, int decimals) {
  // The fixed locale keeps the grouping the same on every system: 1234.5 with two decimals becomes
  // "1,234.50".
  return QLocale(QLocale::English).toString(v, 'f', decimals);
}

// --- day chart ---

DayChartView::DayChartView(QWidget* parent) : QChartView(DarkChart(), parent) {
  setRenderHint(QPainter::Antialiasing);
  setBackgroundBrush(kBackground);
  upper_ = new QLineSeries(this);
  area_ = new QAreaSeries(upper_);
  area_->setPen(QPen(kFill, 1.5));
  area_->setBrush(QBrush(kFill, Qt::BDiagPattern));
  chart()->addSeries(area_);
  left_ = new QValueAxis;
  RoundValueAxis(chart(), left_);
  leftTitle_ = NewLeftTitle(chart());
  slots_ = new QValueAxis;
  StyleAxis(left_);
  StyleAxis(slots_);
  chart()->addAxis(left_, Qt::AlignLeft);
  chart()->addAxis(slots_, Qt::AlignBottom);
  // Series and axes must already belong to the chart when they are attached. The label positions
  // rely on this, since they are mapped through the series.
  area_->attachAxis(left_);
  area_->attachAxis(slots_);
  connect(chart(), &QChart::plotAreaChanged, this, &DayChartView::placeValueLabels);
  connect(left_, &QValueAxis::rangeChanged, this, &DayChartView::placeValueLabels);
  connect(slots_, &QValueAxis::rangeChanged, this, &DayChartView::placeValueLabels);
  HideAxisLabels(slots_);
  // Comes last because it reaches placeValueLabels, which uses the series, both axes and the
  // caption.
  Clear(100, 1);
}

void DayChartView::SetAxisTitles(const QString& left, const QString& bottom) {
  SetLeftTitle(chart(), left_, leftTitle_, left);
  slots_->setTitleText(bottom);
  placeValueLabels();
}

// The values and texts are emptied before the ranges change: each rangeChanged signal runs
// placeValueLabels at once, which would otherwise show the old labels again.
void DayChartView::Clear(double leftMax, int count) {
  count_ = count;
  upper_->clear();
  values_.clear();
  slotTexts_.clear();
  for (auto* item : valueItems_) item->hide();
  SetRoundRange(left_, 0, leftMax);
  slots_->setRange(0, count);
  zoomed_ = false;  // a new load shows the whole day
  placeValueLabels();
}

void DayChartView::Draw(const DayChartData& data, int labelEvery, int valueEvery) {
  // A live update keeps the part of the day the operator zoomed or scrolled to.
  const bool keepRange = zoomed_ && count_ == data.DayChartCount;
  count_ = data.DayChartCount;
  QList<QPointF> points;
  values_.clear();
  slotTexts_.clear();
  // The end point is included: a count of 24 gives 25 points, so DayChartY must hold count + 1
  // values.
  for (int i = 0; i <= count_; ++i) {
    points << QPointF(i, data.DayChartY[i]);
    values_ << data.DayChartY[i];
    slotTexts_ << data.PointLabel(i, labelEvery);
  }
  // One replacement redraws the area once instead of once per point.
  upper_->replace(points);
  while (valueItems_.size() < values_.size()) valueItems_ << ValueItem(chart());
  // The texts must be set before the labels are placed, as each is centred by its own width.
  for (int i = 0; i < values_.size(); ++i)
    valueItems_[i]->setText(ChartNumber(values_[i], decimals_));
  if (!keepRange) {
    slots_->setRange(0, count_);
    zoomed_ = false;
  }
  // At least 1, because placeValueLabels takes a remainder by it and zero would divide by zero.
  valueEvery_ = std::max(valueEvery, 1);
  placeValueLabels();
}

void DayChartView::SetValueEvery(int valueEvery) {
  valueEvery_ = std::max(valueEvery, 1);
  placeValueLabels();
}

void DayChartView::SetLeftMax(double max) {
  SetRoundRange(left_, 0, max);
}

double DayChartView::LeftMax() const {
  return left_->max();
}

void DayChartView::placeValueLabels() {
  PlaceLeftTitle(chart(), leftTitle_);
  PlaceAxisTexts(chart(), area_, &slotItems_, slotTexts_);
  // A narrow chart (a small screen) has less room per point than a label is wide: a wanted
  // label is shown only a label's width after the last one shown, so the labels stand side by
  // side over their own points instead of being raised into a stack over the curve.
  double widest = 0;
  for (int i = 0; i < values_.size() && i < valueItems_.size(); ++i)
    if (values_[i] != 0) widest = std::max(widest, valueItems_[i]->boundingRect().width());
  double lastX = -1e9;
  QList<QPointF> at;
  QList<bool> show;
  for (int i = 0; i < valueItems_.size(); ++i) {
    const bool has = i < values_.size();
    at << (has ? chart()->mapToPosition(QPointF(i, values_[i]), area_) : QPointF());
    const bool wanted = has && values_[i] != 0 && i % valueEvery_ == 0 &&
                        chart()->plotArea().adjusted(-1, -1, 1, 1).contains(at.last());
    show << (wanted && at.last().x() - lastX >= widest + 6);
    if (show.last()) lastX = at.last().x();
  }
  PlaceOver(chart(), valueItems_, at, show);
}

// Percent must be above zero. A visible range of 0 to 100 becomes 25 to 75 at 200 percent and -50
// to 150 at 50 percent, so zooming out can go past the day's ends.
void DayChartView::ZoomPercent(double percent) {
  const double c = (VisibleMin() + VisibleMax()) / 2;
  const double half = (VisibleMax() - VisibleMin()) / 2 * 100 / percent;
  SetVisibleRange(c - half, c + half);
}

void DayChartView::Restore() {
  SetVisibleRange(0, count_);
}

void DayChartView::ScrollAxis(double percent) {
  double min = VisibleMin(), max = VisibleMax();
  ScrollAxisRange(&min, &max, percent);
  SetVisibleRange(min, max);
}

void DayChartView::SetVisibleRange(double min, double max) {
  slots_->setRange(min, max);
  // The exact comparison works for Restore, which passes 0 and count_ unchanged. While the flag is
  // set, Draw keeps the range if the number of points is the same.
  zoomed_ = !(min == 0 && max == count_);
}

double DayChartView::VisibleMin() const {
  return slots_->min();
}
double DayChartView::VisibleMax() const {
  return slots_->max();
}

// Follows the rule of placeValueLabels but not the room on the plot: a label left out for
// overlapping still has its text here, while ShownValueLabels lists visible ones only.
QStringList DayChartView::ValueLabels() const {
  QStringList texts;
  for (int i = 0; i < values_.size(); ++i)
    texts << (values_[i] != 0 && i % valueEvery_ == 0 ? valueItems_[i]->text() : QString());
  return texts;
}

QRectF DayChartView::LeftTitleBox() const {
  return leftTitle_->sceneBoundingRect();
}

QList<QRectF> DayChartView::ShownValueLabels() const {
  return ShownBoxes(valueItems_);
}

QStringList DayChartView::SlotLabels() const {
  return slotTexts_;
}

QList<QPointF> DayChartView::Points() const {
  return upper_->points();
}

void DayChartView::mousePressEvent(QMouseEvent* event) {
  // Sent for the press of any button, including one that starts a drag or a zoom.
  emit clicked();
  if (panning_ && event->button() == Qt::LeftButton) {
    dragging_ = true;
    dragFrom_ = event->pos();
  } else if (mouseZoom_ && event->button() == Qt::MiddleButton) {
    zoomFromX_ = event->pos().x();
  }
  QChartView::mousePressEvent(event);
}

void DayChartView::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    const double width = chart()->plotArea().width();
    if (width > 0) {
      const double dx = event->pos().x() - dragFrom_.x();
      // The minus sign makes the curve follow the mouse: 100 pixels to the right on a plot 500
      // wide showing 50 slots moves the range by -10, towards earlier slots.
      const double d = -dx * (VisibleMax() - VisibleMin()) / width;
      SetVisibleRange(VisibleMin() + d, VisibleMax() + d);
    }
    // The start moves along with the mouse, so each event adds only the distance since the last
    // one.
    dragFrom_ = event->pos();
  }
  QChartView::mouseMoveEvent(event);
}

void DayChartView::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  // -1 means no middle-button press is pending. The smaller and larger x are sorted out below, so
  // the drag may go either way.
  if (zoomFromX_ >= 0 && event->button() == Qt::MiddleButton) {
    const int from = std::min(zoomFromX_, event->pos().x());
    const int to = std::max(zoomFromX_, event->pos().x());
    zoomFromX_ = -1;
    // A shorter stretch than 100 pixels leaves the range as it is.
    if (to - from >= 100) {
      const QPointF a = chart()->mapToValue(QPointF(from, 0), area_);
      const QPointF b = chart()->mapToValue(QPointF(to, 0), area_);
      SetVisibleRange(a.x(), b.x());
    }
  }
  QChartView::mouseReleaseEvent(event);
}

void DayChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt delivers the first press as an ordinary one, so clicked has already been sent before this
  // signal.
  emit doubleClicked();
  event->accept();
}

void DayChartView::wheelEvent(QWheelEvent* event) {
  if (!mouseZoom_) {
    QChartView::wheelEvent(event);
    return;
  }
  // 110 shrinks the range to about 91 percent and 90 widens it to about 111. One step each way
  // therefore ends about 1 percent wider than it began, and only Restore brings back the exact
  // day.
  ZoomPercent(event->angleDelta().y() > 0 ? 110 : 90);
  event->accept();
}

// --- month chart ---

MonthChartView::MonthChartView(QWidget* parent) : QChartView(DarkChart(), parent) {
  setRenderHint(QPainter::Antialiasing);
  setBackgroundBrush(kBackground);
  bars_ = new QStackedBarSeries(this);
  bars_->setBarWidth(0.65);
  chart()->addSeries(bars_);
  left_ = new QValueAxis;
  RoundValueAxis(chart(), left_);
  leftTitle_ = NewLeftTitle(chart());
  days_ = new QValueAxis;
  days_->setGridLineVisible(false);
  StyleAxis(left_);
  StyleAxis(days_);
  chart()->addAxis(left_, Qt::AlignLeft);
  chart()->addAxis(days_, Qt::AlignBottom);
  bars_->attachAxis(left_);
  bars_->attachAxis(days_);
  connect(chart(), &QChart::plotAreaChanged, this, &MonthChartView::placeValueLabels);
  connect(days_, &QValueAxis::rangeChanged, this, &MonthChartView::placeValueLabels);
  connect(left_, &QValueAxis::rangeChanged, this, &MonthChartView::placeValueLabels);
  HideAxisLabels(days_);
  // Needs the series, axes and caption in place, as it also places the labels.
  Clear(QDate::currentDate().daysInMonth());
}

void MonthChartView::SetAxisTitles(const QString& left, const QString& bottom) {
  SetLeftTitle(chart(), left_, leftTitle_, left);
  days_->setTitleText(bottom);
  placeValueLabels();
}

void MonthChartView::Clear(int days) {
  bars_->clear();
  values_.clear();
  labels_.clear();
  for (int i = 0; i <= days; ++i) labels_ << QString::number(i);
  // Half a unit on both sides gives the outer bars their full width: 31 days make 32 bars from
  // -0.5 to 31.5.
  days_->setRange(-0.5, days + 0.5);
  SetRoundRange(left_, 0, 10);
  for (auto* item : valueItems_) item->hide();
  placeValueLabels();
}

void MonthChartView::Draw(const MonthChartData& data) {
  bars_->clear();
  values_.clear();
  QStringList labels;
  // One more than the days, for bar 0; data.Bars must hold that many values.
  const int n = data.Days() + 1;
  QList<QBarSet*> sets;
  for (int i = 0; i < n; ++i) {
    const double v = data.Bars[static_cast<std::size_t>(i)];
    values_ << v;
    labels << data.BarLabel(i);
    // One set per bar, so each bar carries its own palette colour.
    auto* set = new QBarSet(labels.last());
    // Each set is zero except at its own position: with n = 4 and i = 2 it holds 0, 0, v, 0.
    // Stacking these zeros adds no height, and all bars keep the full width that sets side by side
    // would have to share.
    QList<qreal> column(n, 0.0);
    column[i] = v;
    set->append(column);
    // The palette has twelve colours, so bar 12 repeats the colour of bar 0.
    set->setColor(Palette()[i % Palette().size()]);
    set->setBorderColor(Palette()[i % Palette().size()]);
    sets << set;
  }
  bars_->append(sets);
  labels_ = labels;
  days_->setRange(-0.5, n - 0.5);
  SetRoundRange(left_, 0, MonthAxisMax(data.CurMaxPowerKWH));
  while (valueItems_.size() < n) valueItems_ << ValueItem(chart());
  placeValueLabels();
}

void MonthChartView::UpdateBar(const MonthChartData& data, int day) {
  // Before the first Draw and after Clear there are no bars, so an update then does nothing.
  if (day < 0 || day >= values_.size() || day >= bars_->count()) return;
  values_[day] = data.Bars[static_cast<std::size_t>(day)];
  // The day is used twice because it is both the number of the bar's set and the position of its
  // value in it.
  bars_->barSets().at(day)->replace(day, values_[day]);
  SetRoundRange(left_, 0, MonthAxisMax(data.CurMaxPowerKWH));
  placeValueLabels();
}

double MonthChartView::LeftMax() const {
  return left_->max();
}

void MonthChartView::placeValueLabels() {
  PlaceLeftTitle(chart(), leftTitle_);
  PlaceAxisTexts(chart(), bars_, &dayItems_, labels_);
  QList<QPointF> at;
  QList<bool> show;
  for (int i = 0; i < valueItems_.size(); ++i) {
    const bool has = i < values_.size();
    // Setting the text at every placement means UpdateBar only has to change the value. Items
    // beyond values_ keep an old text but are not shown.
    if (has) valueItems_[i]->setText(ChartNumber(values_[i], 2));
    show << (has && values_[i] != 0);
    at << (has ? chart()->mapToPosition(QPointF(i, values_[i]), bars_) : QPointF());
  }
  PlaceOver(chart(), valueItems_, at, show);
}

QStringList MonthChartView::BarLabels() const {
  return labels_;
}

QStringList MonthChartView::ValueLabels() const {
  QStringList texts;
  for (int i = 0; i < values_.size(); ++i)
    texts << (values_[i] != 0 ? valueItems_[i]->text() : QString());
  return texts;
}

QRectF MonthChartView::LeftTitleBox() const {
  return leftTitle_->sceneBoundingRect();
}

QList<QRectF> MonthChartView::ShownValueLabels() const {
  return ShownBoxes(valueItems_);
}

void MonthChartView::mousePressEvent(QMouseEvent* event) {
  emit clicked();
  QChartView::mousePressEvent(event);
}

void MonthChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  emit doubleClicked();
  event->accept();
}

}  // namespace qzm
