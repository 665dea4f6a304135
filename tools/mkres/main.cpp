// Draws the pictures of the station's resource file (splash screens, window icon, OK button)
// into a folder; the build packs them into QZMRes.rcc beside the executable.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Leaves the painter's pen and brush changed, so a caller has to set its own before drawing on.
void drawPanels(QPainter& p, const QRectF& area) {
  // Three rows of tilted modules in perspective: the plant the station watches.
  const QColor frame(200, 210, 220);
  for (int row = 0; row < 3; ++row) {
    const double y = area.top() + row * area.height() / 3.0;
    const double h = area.height() / 3.0 - 10;
    // The upper rows are indented more, which gives the impression of distance. For the splash's
    // 620-pixel area the insets are 80, 40 and 0, so a column is 57.5 pixels wide in the top row
    // and 77.5 in the bottom one.
    const double inset = (2 - row) * 40.0;
    for (int col = 0; col < 8; ++col) {
      const double w = (area.width() - 2 * inset) / 8.0;
      QRectF cell(area.left() + inset + col * w + 3, y, w - 6, h);
      QLinearGradient g(cell.topLeft(), cell.bottomRight());
      g.setColorAt(0, QColor(40, 70, 130));
      g.setColorAt(1, QColor(15, 30, 70));
      p.setPen(QPen(frame, 1.5));
      p.setBrush(g);
      p.drawRect(cell);
      p.setPen(QPen(QColor(90, 120, 180, 160), 1));
      // Three inner lines divide the module into four strips; the horizontal line below halves
      // them into eight fields.
      for (int k = 1; k < 4; ++k) {
        const double x = cell.left() + k * cell.width() / 4;
        p.drawLine(QPointF(x, cell.top()), QPointF(x, cell.bottom()));
      }
      const double ym = cell.center().y();
      p.drawLine(QPointF(cell.left(), ym), QPointF(cell.right(), ym));
    }
  }
}

QImage splash(const QString& title) {
  QImage img(700, 450, QImage::Format_ARGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 450);
  // 0.55 of 450 is 247.5, just above the panels' top edge at 250, so the sky begins to turn orange
  // where the modules start.
  sky.setColorAt(0, QColor(0, 84, 140));
  sky.setColorAt(0.55, QColor(0, 128, 192));
  sky.setColorAt(1, QColor(230, 160, 60));
  // Covers the whole image, whose pixels are uninitialised until now.
  p.fillRect(img.rect(), sky);
  QRadialGradient sun(QPointF(560, 110), 70);
  sun.setColorAt(0, QColor(255, 250, 210));
  sun.setColorAt(0.5, QColor(255, 210, 90));
  // Alpha 0 at the gradient's radius, which is also that of the circle drawn below, lets the glow
  // fade out without a visible rim.
  sun.setColorAt(1, QColor(255, 180, 60, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(560, 110), 70, 70);
  drawPanels(p, QRectF(40, 250, 620, 180));
  QFont f(QStringLiteral("Sans"), 28, QFont::Bold);
  p.setFont(f);
  p.setPen(QColor(239, 239, 239));
  p.drawText(QRectF(40, 60, 620, 60), Qt::AlignLeft | Qt::AlignVCenter, title);
  f.setPointSize(12);
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRectF(42, 120, 620, 30), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Micro-inverter plant monitoring   V:4.4"));
  return img;
}

QImage icon() {
  QImage img(64, 64, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, and what the shapes do not cover has to stay transparent.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 200, 60));
  p.drawEllipse(QPointF(44, 18), 14, 14);
  p.setBrush(QColor(0, 84, 140));
  QPainterPath panel;
  panel.moveTo(6, 58);
  panel.lineTo(18, 30);
  panel.lineTo(54, 30);
  panel.lineTo(60, 58);
  panel.closeSubpath();
  p.drawPath(panel);
  return img;
}

QImage okIcon() {
  QImage img(24, 24, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 150, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(10, 19), QPointF(20, 5)}));
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before the application object is created, which picks its platform then;
  // "offscreen" lets the tool run in a build without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Tested after the application object has taken the Qt options it knows out of argc and argv, so
  // argv[1] is the folder.
  if (argc < 2) {
    std::fprintf(stderr, "usage: qzm-mkres <folder>\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(dir.path());
  // The suffix selects the image format. The chain stops at the first picture that cannot be
  // written, as when the folder could not be made, and the exit status is then 1.
  const bool ok =
      splash(QStringLiteral("Power Monitoring System")).save(dir.filePath("splash_n.png")) &&
      splash(QStringLiteral("Orvenna Monitoring System")).save(dir.filePath("splash.png")) &&
      icon().save(dir.filePath("mymicon.png")) && okIcon().save(dir.filePath("okicon.png"));
  return ok ? 0 : 1;
}
