// Painting the tile grid with 999 inverters: a full viewport after scrolling one row, and the
// single cell a status answer repaints. Runs on the offscreen platform.
#include "core/CalibratedPower.h"
#include "ui/main/InverterGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

using namespace qzm;

// The grid's roles: a connected link whose patrol polls slot 23, commands that go nowhere.
struct Link : LinkControl {
  bool isConnected() const override { return true; }
  void connectAndTest() override {}
  void disconnect() override {}
  void endStartUp() override {}
  void lampDoubleClick() override {}
  void menuConnect() override {}
  void menuDisconnect() override {}
  void patrolButton() override {}
  bool patrolHighlight(int* slot) const override {
    *slot = 23;
    return true;
  }
};

struct Commands : InverterCommands {
  static constexpr CommandOutcome kNone = CommandOutcome::Refused;
  CommandOutcome requestStatus(const QString&) override { return kNone; }
  CommandOutcome switchInverter(const QString&, bool) override { return kNone; }
  CommandOutcome limitPower(const QString&, int) override { return kNone; }
  CommandOutcome setModemId(const QString&) override { return kNone; }
  CommandOutcome getModemId() override { return kNone; }
  CommandOutcome getInverterId() override { return kNone; }
  CommandOutcome setInverterId(const QString&) override { return kNone; }
  CommandOutcome initializeInverter(const QString&) override { return kNone; }
  CommandOutcome getChartData(const QString&) override { return kNone; }
  void sendRaw(const QString&) override {}
};

// The grid is the last member, so the state, selection, link and commands it is built from exist
// before it and are destroyed after it. Each benchmark makes its own Plant, so a status changed in
// one does not carry into the other.
struct Plant {
  SharedState state;
  SelectionState selection;
  Link link;
  Commands commands;
  InverterGrid grid{state, selection, link, commands,
                    [](const InverterSlot& s) { return RawPower(s); }};
  Plant() {
    for (int k = 1; k <= kMaxInverters; ++k) {
      InverterSlot& s = state.slot(k);
      // Slot 1 gets 2001 and slot 999 gets 23E7. The model is derived from the ID, so the ID must
      // be set first.
      s.InverterID = QString::number(0x2000 + k, 16).toUpper();
      s.InverterModel = ModelOfID(s.InverterID);
      s.InverterStatus = k % 13 == 0 ? StatusFault : StatusOn;
      s.AcCurrent = 10000;
      s.AcVoltage = 2000000 + 100 * k;
      s.DcVoltage = 300000 + k;
    }
    state.MaxInverterNum = kMaxInverters;
    grid.resize(900, 1000);
    grid.show();
    // Delivers the events queued by resizing and showing, so SetList runs on a grid already on
    // screen.
    QApplication::processEvents();
    grid.SetList();
  }
};

void BM_ScrollOneRowAndPaint(benchmark::State& st) {
  Plant plant;
  QImage target(plant.grid.viewport()->size(), QImage::Format_RGB32);
  int row = 0;
  for (auto _ : st) {
    QScrollBar* bar = plant.grid.verticalScrollBar();
    // Moves one row a pass and starts again at the top after the last position, so setValue
    // changes the view as long as there is anything to scroll.
    row = row >= bar->maximum() ? 0 : row + 1;
    bar->setValue(row);
    // render paints before it returns, so the painting falls inside the timed pass; an update
    // would only be queued.
    plant.grid.viewport()->render(&target);
  }
}
BENCHMARK(BM_ScrollOneRowAndPaint)->Unit(benchmark::kMillisecond);

void BM_RefreshSingleCell(benchmark::State& st) {
  Plant plant;
  const QRect cell = plant.grid.CellRect(3, 2);
  QImage target(cell.size(), QImage::Format_RGB32);
  for (auto _ : st) {
    // Slot 14 starts as On, because 14 % 13 is 1.
    plant.state.slot(14).InverterStatus ^= 2;  // On <-> Fault
    // The region limits painting to the one cell, and the zero offset puts it at the corner of the
    // cell-sized image.
    plant.grid.viewport()->render(&target, QPoint(), QRegion(cell));
  }
}
BENCHMARK(BM_RefreshSingleCell)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin while it is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
