#pragma once
// The two chart kinds of the station on Qt Charts: a day chart (filled area over the points of
// a DayChartData, slot labels under chosen points, value labels over chosen non-zero points)
// and a month chart (one coloured bar per day, the year under bar 0, values over non-zero
// bars). Dark background, grey axes, no legend.

#include "core/charts/DayChartData.h"
#include "core/charts/MonthChartData.h"

#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QList>

class QAreaSeries;
class QLineSeries;
class QStackedBarSeries;
class QValueAxis;

namespace qzm {

class DayChartView : public QChartView {
  Q_OBJECT

 public:
  explicit DayChartView(QWidget* parent = nullptr);

  void SetAxisTitles(const QString& left, const QString& bottom);
  // Decimals of the value labels ("#,##0" or "#,##0.00").
  void SetValueDecimals(int decimals) { decimals_ = decimals; }
  // Left mouse drags the view sideways.
  void SetPanning(bool on) { panning_ = on; }
  // Wheel zoom and middle-button rectangle zoom (horizontal).
  void SetMouseZoom(bool on) { mouseZoom_ = on; }

  // Empties the chart with the given axes (left 0 .. leftMax, bottom 0 .. count).
  void Clear(double leftMax, int count);
  // Draws the points: slot labels where (i - 1) is a multiple of labelEvery, value labels on
  // every valueEvery-th non-zero point.
  void Draw(const DayChartData& data, int labelEvery, int valueEvery);
  // Only the value labels and the left axis change (live updates, zoom levels).
  void SetValueEvery(int valueEvery);
  void SetLeftMax(double max);
  double LeftMax() const;

  // Percentage zoom about the plot's centre, horizontal, and back to the full day.
  void ZoomPercent(double percent);
  void Restore();
  void ScrollAxis(double percent);
  void SetVisibleRange(double min, double max);
  double VisibleMin() const;
  double VisibleMax() const;

  // Test access: value and slot label texts as drawn ("" where none).
  QStringList ValueLabels() const;
  // Where the value labels that are shown, and the left axis's title, lie (scene coordinates).
  QList<QRectF> ShownValueLabels() const;
  QRectF LeftTitleBox() const;
  QString LeftTitle() const { return leftTitle_->text(); }
  QStringList SlotLabels() const;
  QList<QPointF> Points() const;

 signals:
  void doubleClicked();
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void placeValueLabels();

  QLineSeries* upper_;
  QAreaSeries* area_;
  QValueAxis* left_;
  QGraphicsSimpleTextItem* leftTitle_;         // the left axis's title, written across
  QValueAxis* slots_;                          // the range of points shown
  QList<QGraphicsSimpleTextItem*> slotItems_;  // slot labels under their points
  QList<QGraphicsSimpleTextItem*> valueItems_;
  QList<double> values_;
  QStringList slotTexts_;
  int valueEvery_ = 1;
  int count_ = 0;
  bool zoomed_ = false;  // the operator shows part of the day
  int decimals_ = 0;
  bool panning_ = false;
  bool mouseZoom_ = false;
  QPoint dragFrom_;
  bool dragging_ = false;
  int zoomFromX_ = -1;
};

class MonthChartView : public QChartView {
  Q_OBJECT

 public:
  explicit MonthChartView(QWidget* parent = nullptr);

  void SetAxisTitles(const QString& left, const QString& bottom);
  void Clear(int days);
  void Draw(const MonthChartData& data);
  // One bar changed (live update); the left axis follows the data's maximum.
  void UpdateBar(const MonthChartData& data, int day);
  double LeftMax() const;

  QStringList BarLabels() const;
  QStringList ValueLabels() const;
  QList<QRectF> ShownValueLabels() const;
  QRectF LeftTitleBox() const;
  QString LeftTitle() const { return leftTitle_->text(); }
  QList<double> Bars() const { return values_; }

 signals:
  void doubleClicked();
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void placeValueLabels();

  QStackedBarSeries* bars_;
  QValueAxis* left_;
  QGraphicsSimpleTextItem* leftTitle_;
  QValueAxis* days_;  // day numbers under their bars, the year under bar 0
  QList<QGraphicsSimpleTextItem*> valueItems_;
  QList<double> values_;
  QStringList labels_;
  QList<QGraphicsSimpleTextItem*> dayItems_;
};

// "#,##0" with the given decimals.
QString ChartNumber(double v, int decimals);

}  // namespace qzm
