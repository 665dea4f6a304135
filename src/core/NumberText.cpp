#include "NumberText.h"

#include <QLocale>

#include <cmath>

namespace qzm {

QString Written(double x) {
  if (x == 0 || !std::isfinite(x)) return QStringLiteral("0");
  // Plain notation for the magnitudes a station shows; 15 significant digits at most.
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(x))));
  if (magnitude < -5 || magnitude >= 15) return QString::number(x, 'g', 15);
  const int decimals = std::max(0, 14 - magnitude);
  QString text = QString::number(x, 'f', decimals);
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

}  // namespace qzm
