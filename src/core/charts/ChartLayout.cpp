#include "ChartLayout.h"

#include <algorithm>
#include <cmath>

namespace qzm {

AxisTicks RoundTicks(double span, int most) {
  most = std::max(most, 1);
  if (!(span > 0) || !std::isfinite(span)) return {};
  const double rough = span / most;
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * power;
    // A little tolerance: 0.3 / 3 must give 0.1, not 0.2.
    if (step >= rough * (1 - 1e-9)) break;
  }
  if (step >= 10 * power * (1 - 1e-9)) power *= 10;
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(power) + 1e-9)));
  return {step, decimals};
}

QList<bool> PlaceLabels(QList<QRectF>* boxes, const QRectF& area) {
  QList<bool> shown(boxes->size(), false);
  QList<QRectF> placed;
  // Two pixels between neighbours, so texts never touch.
  const auto overlapped = [&placed](const QRectF& r) -> const QRectF* {
    for (const QRectF& p : placed)
      if (p.adjusted(-2, -1, 2, 1).intersects(r)) return &p;
    return nullptr;
  };
  for (int i = 0; i < boxes->size(); ++i) {
    QRectF r = (*boxes)[i];
    if (r.isEmpty()) continue;
    // Raised above whatever it meets, as long as it stays inside the area.
    while (const QRectF* other = overlapped(r)) {
      r.moveBottom(other->top() - 1);
      if (r.top() < area.top()) break;
    }
    if (r.top() < area.top() || overlapped(r)) continue;
    (*boxes)[i] = r;
    placed << r;
    shown[i] = true;
  }
  return shown;
}

}  // namespace qzm
