// The station's main window as it starts on a plant of N inverters (default 999): the real
// services over a real installation with two days of history, on the offscreen platform.
// Prints the start-up time (from building the services to the shown, settled window), then
// the resident memory (VmRSS) with the window alone, with the energy list open and with the
// chart window open too, and the peak (VmHWM). Memory is a figure of the whole process, so
// each plant size runs in a process of its own:
//
//   bench_station_window [N]
//
// The installation is kept in QZM_BENCH_DIR (default: a folder beside the binary).

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "HistoryFill.h"
#include "KeptInstallation.h"
#include "PlantConfig.h"
#include "core/CalibratedPower.h"
#include "core/Calibration.h"
#include "core/ui/SilentScreen.h"
#include "station/Station.h"
#include "storage/DataModule.h"
#include "storage/EmbeddedEngine.h"
#include "storage/InstallationPaths.h"
#include "ui/main/TMainForm.h"

using namespace qzm;

namespace {

const QDateTime kNow(QDate(2026, 6, 15), QTime(12, 0));

// A /proc/self/status figure in MB.
double StatusMb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(qstrlen(key)).trimmed().split(' ')[0].toDouble() / 1024;
  return -1;
}

// Lets the window do what it has to (loads, layouts, paints) for a while, sleeping in the
// event loop while nothing happens.
void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Fill(const QString& home, int inverters) {
  PlantConfig plant;
  plant.ModemID = QStringLiteral("12345678");
  plant.Protocol = 1;  // UDP to a port nobody answers: the station tries, as without a modem
  plant.HostIP = QStringLiteral("127.0.0.1");
  plant.HostPort = 9;
  plant.LocalHostPort = 47999;
  plant.DayChartFrom = 1;
  plant.DayChartTo = 24;
  plant.AutoPatrol = false;
  for (int i = 1; i <= inverters; ++i)
    plant.InverterIDs << QStringLiteral("2%1").arg(i, 3, 10, QLatin1Char('0'));
  QString error;
  if (!ConfigurePlant(home, plant, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  SharedState state;
  SilentScreen ui;
  TDM dm(state, ReadInstallation(home), ui);
  dm.SetupDetailCon(dm.OpenYearFile(kNow.date().year()));
  if (!dm.ConnectDetail(true)) return false;
  HistoryFill fill;
  fill.firstDay = kNow.date().addDays(-1);
  fill.days = 2;
  fill.inverters = inverters;
  fill.plantRows = true;
  return FillHistory(dm.DetailCon, fill);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int inverters = argc > 1 ? QByteArray(argv[1]).toInt() : kMaxInverters;
  if (inverters < 1 || inverters > kMaxInverters) {
    std::fprintf(stderr, "usage: bench_station_window [1..999]\n");
    return 2;
  }
  PrepareEmbeddedEngine();
  const QString home = KeptInstallation(QStringLiteral("window-bench-data"),
                                        QStringLiteral("plant%1").arg(inverters),
                                        [&](const QString& h) { return Fill(h, inverters); });
  if (home.isEmpty()) return 1;
  QLocale::setDefault(QLocale::c());
  const double before = StatusMb("VmRSS:");

  QElapsedTimer timer;
  timer.start();
  SharedState state;
  Clock clock;
  clock.set(kNow);
  const StationConfig config = ReadStationConfig(home);
  Calibration calibration;
  if (!calibration.LoadCalibration(config.installation.HomeDir)) return 1;
  auto services = std::make_unique<qzm::Station>(state, config, clock, calibration);
  state.bFirstRun = false;
  auto window =
      std::make_unique<TMainForm>(state, config, *services, clock, CalibratedPower(calibration));
  services->Build(window->Ui(), *window, &window->HostFields());
  services->StartDatabaseEngine();
  window->setGeometry(0, 0, 1600, 1000);
  window->show();  // the first show loads the settings and the charts
  QCoreApplication::processEvents();
  const double startUpMs = timer.nsecsElapsed() / 1e6;
  if (window->StartFailed() || state.MaxInverterNum != inverters) {
    std::fprintf(stderr, "the start failed (%d inverters listed)\n", state.MaxInverterNum);
    return 1;
  }
  Settle(2000);
  const double windowMb = StatusMb("VmRSS:");
  window->OpenEnergyList();
  Settle(2000);
  const double listMb = StatusMb("VmRSS:");
  emit window->chartWindowRequested();
  Settle(2000);
  const double chartMb = StatusMb("VmRSS:");
  // The list and the chart window must really be up beside the main window.
  QStringList open;
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) open << QString::fromLatin1(w->metaObject()->className());
  open.sort();

  std::printf("inverters              %d\n", inverters);
  std::printf("start_up_ms            %.0f\n", startUpMs);
  std::printf("rss_before_window_mb   %.1f\n", before);
  std::printf("rss_window_mb          %.1f\n", windowMb);
  std::printf("rss_with_list_mb       %.1f\n", listMb);
  std::printf("rss_list_and_chart_mb  %.1f\n", chartMb);
  std::printf("rss_peak_mb            %.1f\n", StatusMb("VmHWM:"));
  std::printf("windows                %s\n", qPrintable(open.join(QLatin1Char(' '))));
  services->exitSaves();
  window.reset();
  services.reset();
  return 0;
}
