// Tiles drawn into an image and read back pixel by pixel at the coordinates of the layout:
// a 75 x 125 cell gives L=1, T=1, R=74, B=124, M=37, gauge height H=59.
#include "UiFakes.h"
#include "ui/main/TSimpleGraphicCell.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

QImage DrawTile(const InverterSlot& s, TileLook look, Fixed4 power) {
  QImage img(75, 125, QImage::Format_RGB32);
  img.fill(TSimpleGraphicCell::kGridGray);
  QPainter p(&img);
  TSimpleGraphicCell::Draw(p, QRect(0, 0, 75, 125), s, look, power);
  return img;
}

InverterSlot Inverter(int status) {
  InverterSlot s;
  s.InverterID = QStringLiteral("2000");
  s.InverterModel = 1;  // rated 260 W
  s.InverterStatus = status;
  return s;
}

QColor At(const QImage& img, int x, int y) {
  return QColor(img.pixel(x, y));
}

struct BodyCase {
  const char* name;
  int status;
  bool connected;
  bool highlight;
  bool patrolFlag;
  QColor body;
};

TEST(Tile, BodyColourTellsTheState) {
  const BodyCase cases[] = {
      {"on", StatusOn, true, false, true, TSimpleGraphicCell::kOn},
      {"off", StatusOff, true, false, true, Qt::black},
      {"fault", StatusFault, true, false, true, TSimpleGraphicCell::kFault},
      {"null keeps the grid gray", StatusNull, true, false, true, TSimpleGraphicCell::kGridGray},
      {"disconnected is black whatever the state", StatusOn, false, false, true, Qt::black},
      {"disconnected fault is black", StatusFault, false, true, true, Qt::black},
      {"patrolled tile is lime", StatusFault, true, true, true, TSimpleGraphicCell::kPatrol},
      {"highlight skips tiles out of the patrol", StatusOn, true, true, false,
       TSimpleGraphicCell::kOn},
  };
  for (const BodyCase& c : cases) {
    InverterSlot s = Inverter(c.status);
    s.PatrolFlag = c.patrolFlag;
    const QImage img = DrawTile(s, {c.connected, c.highlight}, 0);
    // Inside the body, clear of gauges and texts: left and right margins, and the band
    // between the gauges and the bottom texts.
    for (const QPoint pt : {QPoint(3, 50), QPoint(71, 30), QPoint(3, 92)})
      EXPECT_EQ(At(img, pt.x(), pt.y()), c.body) << c.name << " at " << pt.x() << "," << pt.y();
    // The body spans T+15 .. B-18 exclusive: rows 16..105.
    EXPECT_EQ(At(img, 3, 15), TSimpleGraphicCell::kGridGray) << c.name;
    EXPECT_EQ(At(img, 3, 16), c.body) << c.name;
    EXPECT_EQ(At(img, 3, 105), c.body) << c.name;
    EXPECT_EQ(At(img, 3, 106), TSimpleGraphicCell::kGridGray) << c.name;
  }
}

TEST(Tile, LeftGaugeFillsFromTheLimit) {
  // The fill starts at T+21+trunc((100-limit)*H/100); black bars on rows T+23+4j..T+25+4j leave
  // gray lines on rows 22, 23, 27, 31, ...
  struct Case {
    int track;
    int y;
    QColor expected;
  } cases[] = {
      {100, 27, TSimpleGraphicCell::kGaugeFill},  // full
      {100, 79, TSimpleGraphicCell::kGaugeFill},  // below the last bar (rows 76..78)
      {0, 27, Qt::black},                         // frame only
      {0, 55, Qt::black},
      {50, 47, Qt::black},  // above the fill (starts at 22+29 = 51)
      {50, 51, TSimpleGraphicCell::kGaugeFill},
      {50, 55, TSimpleGraphicCell::kGaugeFill},
  };
  for (const Case& c : cases) {
    InverterSlot s = Inverter(StatusOn);
    s.PowerTrack = c.track;
    const QImage img = DrawTile(s, {true, false}, 0);
    EXPECT_EQ(At(img, 20, c.y), c.expected) << "limit " << c.track << " row " << c.y;
    EXPECT_EQ(At(img, 7, 40), TSimpleGraphicCell::kSilver) << "frame, limit " << c.track;
  }
}

TEST(Tile, RightGaugeShowsPowerAgainstRating) {
  struct Case {
    const char* name;
    int status;
    double watts;  // through 1 A and a voltage, so the record has AC values
    QColor row22, row23;
  } cases[] = {
      {"exactly rated fills to the top", StatusOn, 260, TSimpleGraphicCell::kOn,
       TSimpleGraphicCell::kOn},
      {"over rating stops 1 pixel short", StatusOn, 286, Qt::black, TSimpleGraphicCell::kOn},
      {"half rating", StatusOn, 130, Qt::black, Qt::black},
      {"off shows no gauge", StatusOff, 260, Qt::black, Qt::black},
  };
  for (const Case& c : cases) {
    InverterSlot s = Inverter(c.status);
    s.AcCurrent = 10000;
    s.AcVoltage = static_cast<Fixed4>(c.watts * 10000);
    const QImage img = DrawTile(s, {true, false}, RawPower(s));
    EXPECT_EQ(At(img, 50, 22), c.row22) << c.name;
    EXPECT_EQ(At(img, 50, 23), c.row23) << c.name;
  }
  // Half the rating: the fill starts at 22 + trunc(130/260*59) = 51.
  InverterSlot s = Inverter(StatusOn);
  s.AcCurrent = 10000;
  s.AcVoltage = 1300000;
  const QImage img = DrawTile(s, {true, false}, RawPower(s));
  EXPECT_EQ(At(img, 50, 50), Qt::black);
  EXPECT_EQ(At(img, 50, 51), TSimpleGraphicCell::kOn);
}

TEST(Tile, IdentityCodeIsWhiteInTheTopStrip) {
  const QImage img = DrawTile(Inverter(StatusOn), {true, false}, 0);
  int white = 0;
  for (int y = 2; y < 16; ++y)
    for (int x = 20; x < 56; ++x) white += At(img, x, y) == QColor(Qt::white);
  EXPECT_GT(white, 20);
}

// Tiles stand a few pixels apart: the longest readings are drawn smaller rather than reach the
// tile's edge, where they would touch the neighbour's.
TEST(Tile, LongReadingsKeepClearOfTheEdges) {
  struct Case {
    int dcVoltage;  // x10000
    Fixed4 power;
  } cases[] = {{446208, 2506800}, {4446208, 12506800}, {4446208, 0}, {0, 99999999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dcVoltage);
    InverterSlot s = Inverter(StatusOn);
    s.DcVoltage = c.dcVoltage;
    s.InverterID = QStringLiteral("WWWW");
    const QImage img = DrawTile(s, {true, false}, c.power);
    int nearEdge = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x : {0, 1, 2, 72, 73, 74}) {
        const QColor p = At(img, x, y);
        nearEdge += p.red() > 160 && p.green() > 160 && p.blue() > 160;
      }
    EXPECT_EQ(nearEdge, 0);
  }
}

bool BrightRow(const QImage& img, int y) {
  for (int x = 0; x < img.width(); ++x) {
    const QColor p = At(img, x, y);
    if (p.red() > 160 && p.green() > 160 && p.blue() > 160) return true;
  }
  return false;
}

// Rows of tiles stand right on each other: the ID keeps the first two rows of its tile free and
// the power line the last two, so the power line never runs into the ID of the tile below;
// the PV and the power line sit in the band under the body, two free rows apart.
TEST(Tile, TextLinesStayInsideTheirCell) {
  InverterSlot s = Inverter(StatusOn);
  s.InverterID = QStringLiteral("4A0E");
  s.DcVoltage = 308888;
  const QImage img = DrawTile(s, {true, false}, 1196000);
  for (int y : {0, 1, 123, 124}) EXPECT_FALSE(BrightRow(img, y)) << "row " << y;
  // The band under the body (rows 106..122): PV text, a free row, power text.
  int y = 106;
  while (y < 123 && !BrightRow(img, y)) ++y;
  const int pvTop = y;
  while (y < 123 && BrightRow(img, y)) ++y;
  const int gap = y;
  while (y < 123 && !BrightRow(img, y)) ++y;
  EXPECT_LT(pvTop, gap);
  EXPECT_GE(y - gap, 2) << "the PV and the power line touch";
  EXPECT_LT(y, 123) << "no power line";
  EXPECT_EQ(At(img, 37, 105), TSimpleGraphicCell::kOn) << "the body keeps its height";
}

}  // namespace
}  // namespace qzm::test
