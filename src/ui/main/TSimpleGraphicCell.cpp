#include "TSimpleGraphicCell.h"

#include "core/Calibration.h"
#include "core/Conversions.h"
#include "core/NumberText.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace qzm {

namespace {

// Corner coordinates as the tile layout gives them: the right and bottom edges are exclusive.
void fill(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c) {
  if (x2 > x1 && y2 > y1) p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), c);
}

void gaugeFrame(QPainter& p, int x1, int y1, int x2, int y2) {
  fill(p, x1, y1, x2, y2, Qt::black);
  if (x2 - x1 < 2 || y2 - y1 < 2) return;
  p.setPen(TSimpleGraphicCell::kSilver);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

// Black bars 4 pixels apart over the whole gauge, so a filled part shows as gray lines.
void segmentBars(QPainter& p, int x1, int x2, int T, int B) {
  for (int j = 0; T + 25 + 4 * j < B - 44 && j < (B - T - 44) / 5; ++j)
    fill(p, x1, T + 23 + 4 * j, x2, T + 26 + 4 * j, Qt::black);
}

// Tiles sit side by side with only a few pixels between them: a text wider than its tile
// less this margin on each side is drawn a point smaller, down to 6 points, so neighbours'
// texts never touch.
constexpr int kTextMargin = 4;

QFont tileFont(int pointSize, bool bold) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(pointSize);
  font.setBold(bold);
  return font;
}

// The text on "baseline", centred on M, a point smaller for each step it is too wide.
void centredText(QPainter& p, int M, int baseline, const QString& text, QFont font, int width) {
  while (font.pointSize() > 6 &&
         QFontMetrics(font).horizontalAdvance(text) > width - 2 * kTextMargin)
    font.setPointSize(font.pointSize() - 1);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(M - QFontMetrics(font).horizontalAdvance(text) / 2, baseline, text);
}

// "top" is the first pixel row the capitals may take.
void textFromTop(QPainter& p, int M, int top, const QString& text, int pointSize, bool bold,
                 int width) {
  const QFont font = tileFont(pointSize, bold);
  centredText(p, M, top + QFontMetrics(font).capHeight(), text, font, width);
}

}  // namespace

QColor TSimpleGraphicCell::HealthColour(HealthClass c) {
  switch (c) {
    case HealthClass::Low:
      return kHealthLow;
    case HealthClass::Dead:
      return kHealthDead;
    case HealthClass::Intermittent:
      return kHealthIntermittent;
    case HealthClass::Unknown:
      return kHealthUnknown;
    case HealthClass::Ok:
      break;
  }
  return kOn;
}

QString TSimpleGraphicCell::HealthLetter(HealthClass c) {
  // The class's own name, not a translation: the mark is a symbol, the view says it in words.
  return c == HealthClass::Unknown ? QStringLiteral("?") : HealthClassName(c).left(1).toUpper();
}

void TSimpleGraphicCell::Draw(QPainter& p, const QRect& cell, const InverterSlot& s,
                              const TileLook& look, Fixed4 power) {
  p.save();
  p.setClipRect(cell);
  const int L = cell.left() + 1;
  const int T = cell.top() + 1;
  const int R = cell.left() + cell.width() - 1;
  const int B = cell.top() + cell.height() - 1;
  const int M = L + (R - L) / 2;
  const int H = (B - 44) - (T + 20);

  // Body by state.
  if (!look.connected)
    fill(p, L, T + 15, R, B - 18, Qt::black);
  else if (look.patrolHighlight && s.PatrolFlag)
    fill(p, L, T + 15, R, B - 18, kPatrol);
  else if (s.InverterStatus == StatusOn)
    fill(p, L, T + 15, R, B - 18, kOn);
  else if (s.InverterStatus == StatusOff)
    fill(p, L, T + 15, R, B - 18, Qt::black);
  else if (s.InverterStatus == StatusFault)
    fill(p, L, T + 15, R, B - 18, kFault);

  // Left gauge: the output power limit.
  gaugeFrame(p, L + 6, T + 20, M - 2, B - 44);
  if (s.PowerTrack != 0) {
    const int h = static_cast<int>(std::trunc((100 - s.PowerTrack) * static_cast<double>(H) / 100));
    fill(p, L + 7, T + 21 + h, M - 2, B - 44, kGaugeFill);
    segmentBars(p, L + 7, M - 2, T, B);
  }

  // Right gauge: the output power against the model's rating.
  gaugeFrame(p, M + 2, T + 20, R - 6, B - 44);
  if (s.InverterStatus == StatusOn && s.AcCurrent * s.AcVoltage > 0) {
    const double rated = ModelRatedPower(s.InverterModel);
    const int h = static_cast<double>(power) > rated * 10000
                      ? 1
                      : static_cast<int>(std::trunc((rated * 10000 - static_cast<double>(power)) /
                                                    rated * H / 10000));
    fill(p, M + 3, T + 21 + h, R - 6, B - 44, kOn);
    segmentBars(p, M + 3, R - 6, T, B);
  }

  fill(p, L - 5, T - 5, R + 10, T + 2, kGridGray);
  fill(p, L - 5, B + 7, R + 10, B + 15, kGridGray);

  const int w = cell.width();
  // The band under the body holds the PV line at its top and the power line at its bottom,
  // at least two pixel rows apart, and the tile's last two rows stay free: the power line
  // never meets the ID of the tile below.
  const int bandTop = B - 18;
  const int bandRows = B - 2 - bandTop + 1;
  QFont small = tileFont(8, false);
  while (small.pointSize() > 6 && 2 * QFontMetrics(small).capHeight() + 2 > bandRows)
    small.setPointSize(small.pointSize() - 1);
  centredText(p, M, bandTop + QFontMetrics(small).capHeight(),
              QStringLiteral("PV:") + Written(s.DcVoltage / 10000.0) + "V", small, w);
  centredText(p, M, B - 1, Written(RoundTo(2, static_cast<double>(power) / 10000)) + "W", small, w);
  textFromTop(p, M, T + 1, s.InverterID, 10, true, w);
  if (look.health != HealthClass::Ok) {
    // Beside the ID, where nothing else is drawn: the panel underperforms its peers.
    const QRect mark(R - 12, T + 2, 11, 11);
    p.fillRect(mark, HealthColour(look.health));
    QFont font = tileFont(7, true);
    p.setFont(font);
    p.setPen(look.health == HealthClass::Intermittent || look.health == HealthClass::Low
                 ? Qt::black
                 : Qt::white);
    p.drawText(mark, Qt::AlignCenter, HealthLetter(look.health));
  }
  textFromTop(p, M, B - 43, QStringLiteral(" ADJ   PWR"), 7, false, w);
  textFromTop(p, M, B - 33, TileModelName(s.InverterModel), 9, false, w);
  p.restore();
}

}  // namespace qzm
