// qzmstation: the monitoring station. Creates the shared state, the calibration, the data
// module, the link and the window (or the headless output), wires them and runs.
//
//   qzmstation [--home DIR] [--headless]
//   qzmstation --viewer [--home DIR]
//   qzmstation [--home DIR] --export-energy PERIOD FILE
//
// --home DIR   installation folder (default: the folder of the executable)
// --headless   no windows: log lines and boxes go to standard output, questions take their
//              default answer; SIGINT/SIGTERM end the station with its exit saves.
// --viewer     the window with charts, the energy list and the export, reading the databases
//              of the installation's [Database] Server as a read-only user: never connects a
//              modem, never writes, refreshes after each cycle the station records there.
// --export-energy PERIOD FILE
//              writes the energy list of PERIOD (YYYY-MM, YYYY or all) to FILE (.xls or
//              .csv) and ends, without a window and without connecting.

#include "EnergyExportCommand.h"
#include "ExitSignals.h"
#include "HeadlessStation.h"
#include "HeadlessUi.h"
#include "SingleInstance.h"
#include "Splash.h"
#include "ViewerRefresh.h"
#include "WebPasswordCommand.h"
#include "core/CalibratedPower.h"
#include "core/Calibration.h"
#include "core/ResourceCopy.h"
#include "station/Station.h"
#include "station/StationConfig.h"
#include "station/StationPublisher.h"
#include "station/StationWeb.h"
#include "storage/EmbeddedEngine.h"
#include "storage/InstallationPaths.h"
#include "ui/main/TMainForm.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace qzm;

namespace {

#ifdef QZM_BRANDED
const char* const kTitle = "Orvenna Monitoring System";
#else
const char* const kTitle = "Power Monitoring System";
#endif

const QString kFailedToRun = QStringLiteral("Error,Failed to run system\uFF01");
constexpr int kNotAnInstallation = 2;  // exit code of a folder the station cannot work in
constexpr int kAlreadyRunning = 3;     // exit code of a second start on the installation

struct Options {
  bool badArguments = false;
  bool headless = false;
  bool viewer = false;
  QString home;
  bool exportEnergy = false;
  bool webPassword = false;
  QString period;
  QStringList files;
};

Options parseOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromLatin1(kTitle));
  parser.addHelpOption();
  const QCommandLineOption headless(QStringLiteral("headless"),
                                    QStringLiteral("Run without windows."));
  const QCommandLineOption home(
      QStringLiteral("home"), QStringLiteral("Installation folder (default: beside the program)."),
      QStringLiteral("dir"));
  const QCommandLineOption exportEnergy(
      QStringLiteral("export-energy"),
      QStringLiteral("Write the energy list of PERIOD (YYYY-MM, YYYY or all) to FILE (.xls or "
                     ".csv) and end."),
      QStringLiteral("period"));
  const QCommandLineOption viewer(
      QStringLiteral("viewer"),
      QStringLiteral("Only show the history on the database server: no modem, no writes."));
  const QCommandLineOption webPassword(
      QStringLiteral("web-password"),
      QStringLiteral("Ask for the web page's password and store its hash in qzmsys.cfg [Web] "
                     "(with the user given as FILE, else the configured one or admin), and end."));
  parser.addOption(headless);
  parser.addOption(viewer);
  parser.addOption(webPassword);
  parser.addOption(home);
  parser.addOption(exportEnergy);
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("File of --export-energy."),
                               QStringLiteral("[FILE]"));
  Options o;
  // A wrong command line is exit code 2, as every other bad argument of the export.
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
    o.badArguments = true;
    return o;
  }
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
  o.headless = parser.isSet(headless);
  o.viewer = parser.isSet(viewer);
  o.exportEnergy = parser.isSet(exportEnergy);
  o.webPassword = parser.isSet(webPassword);
  o.period = parser.value(exportEnergy);
  o.files = parser.positionalArguments();
  o.home = parser.isSet(home) ? parser.value(home) : QCoreApplication::applicationDirPath();
  return o;
}

// The modes without windows: the headless station, the command-line export and the help text
// (which must work without a display, on a server).
bool headlessRequested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (qstrcmp(argv[i], "--headless") == 0 || qstrcmp(argv[i], "--export-energy") == 0 ||
        qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0 ||
        qstrcmp(argv[i], "--web-password") == 0 || qstrncmp(argv[i], "--export-energy=", 16) == 0)
      return true;
  return false;
}

// Main window creation: process-wide formats, currency, work-area placement.
void prepareWindow(TMainForm& window) {
  // Numbers and dates the station writes are fixed-format whatever the user's region.
  QLocale::setDefault(QLocale::c());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window.setGeometry(screen->availableGeometry());
}

// The broker publisher, when the configuration sets one up.
std::unique_ptr<StationPublisher> publisherOf(Station& station, const MqttSettings& mqtt,
                                              const SharedState& state, Clock& clock,
                                              MessageUi& log) {
  if (!mqtt.Enabled()) return nullptr;
  auto publisher = std::make_unique<StationPublisher>(station, mqtt, state, clock, log);
  station.Listen(*publisher);
  return publisher;
}

// The web page, unless the configuration turns it off (Port=0).
std::unique_ptr<StationWeb> webOf(Station& station, const WebSettings& web,
                                  const SharedState& state, MessageUi& log) {
  if (!web.Enabled()) return nullptr;
  auto page = std::make_unique<StationWeb>(station, web, state, log);
  station.Listen(*page);
  return page;
}

// The calibration files the load could not take whole, named in the status log and on standard
// error once the settings (and so the language) are loaded; the start goes on without them.
void ReportCalibration(const Calibration& calibration, const SystemSettings& settings,
                       MessageUi& log) {
  for (const CalibrationProblem& problem : calibration.problems()) {
    const QString text = CalibrationProblemText(problem, settings);
    log.AddStatusLog(text, LogColour::Red);
    std::fprintf(stderr, "%s\n", qPrintable(text));
  }
}

// The end of a run. A database that stopped answering holds every attachment the station
// would let go on the way out; what was not written is in the journal, so the process ends
// at once instead of waiting for it.
int EndOf(const Station& services, int code) {
  if (!services.databaseStuck()) return code;
  std::fflush(nullptr);
  std::_Exit(code);
}

// The installation's copy of the resource file follows the one installed with the programs
// (<prefix>/share/qzmstation), unless it was changed here; either is said in the log.
void RefreshResources(const Installation& installation, HeadlessUi& log) {
  const QString packaged = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                           QStringLiteral("/../share/qzmstation/") + kResFile);
  QString message;
  switch (RefreshResourceCopy(installation.ResDllFileName, packaged, &message)) {
    case ResourceRefresh::Unchanged:
      break;
    case ResourceRefresh::Refreshed:
      log.AddStatusLog(message, LogColour::Normal);
      break;
    case ResourceRefresh::Kept:
    case ResourceRefresh::Failed:
      std::fprintf(stderr, "%s\n", qPrintable(message));
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  HoldExitSignals();  // before any thread starts: see OnExitSignal below
  const bool headless = headlessRequested(argc, argv);
  std::unique_ptr<QCoreApplication> app;
  if (headless)
    app = std::make_unique<QCoreApplication>(argc, argv);
  else
    app = std::make_unique<QApplication>(argc, argv);
  QCoreApplication::setApplicationName(QString::fromLatin1(kTitle));
  const Options options = parseOptions(QCoreApplication::arguments());
  if (options.badArguments) return 2;

  if (options.exportEnergy) {
    ReleaseExitSignals();  // an export has nothing to save: a request to end ends it at once
    QTextStream err(stderr);
    if (options.files.size() != 1) {
      err << "--export-energy needs exactly one FILE\n";
      return 2;
    }
    PrepareEmbeddedEngine();
    return RunEnergyExport(options.home, options.period, options.files.constFirst(), err);
  }

  if (options.webPassword) {
    ReleaseExitSignals();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (options.files.size() > 1) {
      err << "--web-password takes at most one USER\n";
      return 2;
    }
    return RunWebPassword(options.home, options.files.value(0), stdin, out, err);
  }

  QTextStream out(stdout);
  SharedState state;
  Clock clock;
  HeadlessUi headlessUi(clock, out);
  PrepareEmbeddedEngine();
  // The installation's configuration is read here, once, and handed to what uses it.
  StationConfig config = ReadStationConfig(options.home);
  config.installation.Viewer = options.viewer;
  const Installation& installation = config.installation;

  // A folder that is missing or not this user's to write is no station already running: it is
  // named before anything is read from it, with the exit code of a wrong command line, which
  // the service does not restart on either.
  const auto refuse = [&](std::unique_ptr<TSplashForm>& shown, const QString& text, int code) {
    shown.reset();
    if (headless)
      headlessUi.ShowBox(QStringLiteral("Error"), text, BoxIcon::Error);
    else
      QMessageBox::warning(nullptr, QString::fromLatin1(kTitle), text);
    return code;
  };
  std::unique_ptr<TSplashForm> splash;
  if (const QString problem = InstallationFolderProblem(installation.HomeDir); !problem.isEmpty())
    return refuse(splash, problem, kNotAnInstallation);

  RefreshResources(installation, headlessUi);

  if (!headless) {
    splash = std::make_unique<TSplashForm>(installation.ResDllFileName);
    if (!splash->Error().isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(splash->Error()));
    splash->show();
    splash->repaint();
  }

  Calibration calibration;
  QString calibrationError;
  if (!calibration.LoadCalibration(installation.HomeDir, &calibrationError)) {
    std::fprintf(stderr, "%s\n", qPrintable(calibrationError));
    splash.reset();
    if (headless)
      headlessUi.ShowBox(QStringLiteral("Error"), kFailedToRun, BoxIcon::Error);
    else
      QMessageBox::critical(nullptr, QStringLiteral("Error"), kFailedToRun);
    return 1;
  }
  QCoreApplication::processEvents();

  Station services(state, config, clock, calibration);
  // The message broker follows the station as a front end of its own.
  std::unique_ptr<StationPublisher> publisher;
  // And so does the web page.
  std::unique_ptr<StationWeb> web;

  SingleInstance instance(installation.HomeDir);
  switch (instance.claim()) {
    case SingleInstance::Claim::Acquired:
      break;
    case SingleInstance::Claim::Unusable:
      return refuse(splash, instance.problem(), kNotAnInstallation);
    case SingleInstance::Claim::Held:
      return refuse(splash,
                    QStringLiteral("A station is already running on the installation in %1.")
                        .arg(installation.HomeDir),
                    kAlreadyRunning);
  }

  // The station has ended with its exit saves. A request to end served during the start-up
  // (which lets events through) comes before the event loop runs, where quitting it does
  // nothing: main then ends by itself instead of entering the loop.
  bool ended = false;
  const auto end = [&ended] {
    ended = true;
    QCoreApplication::quit();
  };

  if (headless) {
    HeadlessStation station(state, services, headlessUi);
    services.Build(headlessUi.Ui(station), headlessUi);
    publisher = publisherOf(services, config.mqtt, state, clock, headlessUi);
    web = webOf(services, config.web, state, headlessUi);
    // The database engine installs its own signal handlers on its first use, which would cut
    // the connections before the exit saves: ours go in after that and before the start-up.
    // A request to end that came before (held since main began) or during the start-up is
    // kept and served once the loop runs.
    services.StartDatabaseEngine();
    OnExitSignal([&] {
      services.stopSending();
      services.WhenNoSaveRuns([&] {
        station.Exit();
        end();
      });
    });
    if (!station.Start()) return 1;
    ReportCalibration(calibration, state, headlessUi);
    return EndOf(services, ended ? 0 : app->exec());
  }

  splash->show();
  splash->repaint();
  state.bFirstRun = false;
  TMainForm window(state, config, services, clock, CalibratedPower(calibration));
  services.Build(window.Ui(), window, &window.HostFields());
  publisher = publisherOf(services, config.mqtt, state, clock, window);
  web = webOf(services, config.web, state, window);
  services.StartDatabaseEngine();  // see the headless start above
  OnExitSignal([&] {
    services.stopSending();
    services.WhenNoSaveRuns([&] {
      window.ExitWithoutQuestion();
      end();
    });
  });
  const QString resourceError = splash->Error();
  window.SetSplash(std::move(splash));
  prepareWindow(window);
  window.show();  // the first show loads the settings and connects
  if (window.StartFailed()) return 1;
  const StationUi screen = window.Ui();
  ViewerRefresh refresh(state, clock, services.dataModule(), screen.log, screen.connection,
                        [&] { return window.RefreshFromStation(); });
  if (installation.Viewer) refresh.Start();
  if (!resourceError.isEmpty()) window.AddStatusLog(resourceError, LogColour::Red);
  ReportCalibration(calibration, state, window);
  return EndOf(services, ended ? 0 : app->exec());
}
