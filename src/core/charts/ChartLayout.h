#pragma once
// Layout rules of the charts that need no widget: round steps for the value axes, so every
// axis number sits on its grid line and reads exactly, and the placing of point labels so
// that no two of them overlap.

#include <QList>
#include <QRectF>

namespace qzm {

struct AxisTicks {
  double step = 1;   // 1, 2 or 5 times a power of ten
  int decimals = 0;  // decimals that show the step exactly
};

// The step for an axis from 0 to `span` with at most `most` intervals (at least one).
AxisTicks RoundTicks(double span, int most);

// Places labels in the given order: a label that would overlap one already placed is moved
// up just above it when it still lies inside `area`, else left out. `boxes` holds each label's
// wanted place (an empty box: no label) and gets the places used; the result tells which are
// shown.
QList<bool> PlaceLabels(QList<QRectF>* boxes, const QRectF& area);

}  // namespace qzm
