// qzm-mkinstall <homeDir> [plant options]: builds an installation folder for the station and,
// when a modem ID is given, fills it with a configured plant (as after a finished first run).
// --seed-days n also records n days of simulated history up to now, so the charts show a
// plant with a past.
//
// qzm-mkinstall <homeDir> --to-server HOST[/PORT] --server-path DIR [--readers U1,U2]
// moves the installation's system database and year files onto a Firebird server (as the
// installation's [Database] User and Password), checks rows and energy sums of the copy, and
// then points the installation's qzmsys.cfg at the server. Nothing on the server is replaced.
//
// Nothing is written to an installation a station holds (its single-instance lock, which this
// tool takes while it writes), and a plant the station would refuse is refused before anything
// is written; a refused or failed run leaves no folder it made behind.
//
// Exit codes: 0 done, 1 a database or file could not be written, 2 bad arguments (nothing
// written) or a folder this user cannot work in, 3 a station holds the installation.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

#include "DemoHistory.h"
#include "Installation.h"
#include "PlantConfig.h"
#include "ServerMove.h"
#include "SingleInstance.h"
#include "core/SharedState.h"
#include "storage/InstallationPaths.h"

namespace {

constexpr int kWriteFailed = 1;
constexpr int kBadArguments = 2;
constexpr int kHeld = 3;

// A port option: 0 when not given, -1 when not a number (which no check takes).
int PortOption(const QCommandLineParser& parser, const QCommandLineOption& option) {
  if (!parser.isSet(option)) return 0;
  bool ok = false;
  const int port = parser.value(option).trimmed().toInt(&ok);
  return ok && port != 0 ? port : -1;
}

// The embedded engine keeps its lock files in /tmp/firebird unless told otherwise; a folder
// this tool made there would belong to whoever ran it (root, or the service's user) and close
// the engine to every other user. Without an explicit FIREBIRD_LOCK (the service's own), this
// run's locks go into a folder of its own, removed at the end. That is safe because the
// installation's lock keeps every station off the files while this tool writes them.
std::unique_ptr<QTemporaryDir> OwnEngineLocks() {
  if (qEnvironmentVariableIsSet("FIREBIRD_LOCK")) return nullptr;
  auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                             QStringLiteral("/qzm-mkinstall-locks-XXXXXX"));
  if (!dir->isValid()) return nullptr;
  qputenv("FIREBIRD_LOCK", QFile::encodeName(dir->path()));
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Builds a station installation folder.\n"
      "Exit codes: 0 done, 1 a database or file could not be written, 2 bad arguments "
      "(nothing written) or a folder this user cannot work in, 3 a station holds the "
      "installation."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("installation folder"));
  const QCommandLineOption modem(QStringLiteral("modem-id"), QStringLiteral("modem ID"), "hex8");
  const QCommandLineOption protocol(QStringLiteral("protocol"),
                                    QStringLiteral("serial, udp, tcp-client or tcp-server"), "p");
  const QCommandLineOption port(QStringLiteral("modem-port"), QStringLiteral("serial port"),
                                "name");
  const QCommandLineOption hostIp(QStringLiteral("host-ip"), QStringLiteral("modem address"), "ip");
  const QCommandLineOption hostPort(QStringLiteral("host-port"), QStringLiteral("modem port"), "n");
  const QCommandLineOption localPort(QStringLiteral("local-port"), QStringLiteral("local port"),
                                     "n");
  const QCommandLineOption hours(QStringLiteral("hours"),
                                 QStringLiteral("operating hours, e.g. 6-20"), "from-to");
  const QCommandLineOption inverters(QStringLiteral("inverters"),
                                     QStringLiteral("comma-separated inverter IDs"), "ids");
  const QCommandLineOption noPatrol(QStringLiteral("no-patrol"),
                                    QStringLiteral("do not patrol after connecting"));
  const QCommandLineOption language(
      QStringLiteral("language"), QStringLiteral("1 English, 2 simplified, 3 traditional Chinese"),
      "n");
  const QCommandLineOption seedDays(
      QStringLiteral("seed-days"),
      QStringLiteral("record n days of simulated history up to now (needs a plant)"), "n");
  const QCommandLineOption toServer(
      QStringLiteral("to-server"),
      QStringLiteral("move the installation's databases onto this Firebird server"), "host[/port]");
  const QCommandLineOption serverPath(QStringLiteral("server-path"),
                                      QStringLiteral("the databases' folder on the server"), "dir");
  const QCommandLineOption readers(QStringLiteral("readers"),
                                   QStringLiteral("server users that may read the moved history"),
                                   "users");
  parser.addOptions({modem, protocol, port, hostIp, hostPort, localPort, hours, inverters, noPatrol,
                     language, seedDays, toServer, serverPath, readers});
  parser.process(app);
  if (parser.positionalArguments().size() != 1) parser.showHelp(kBadArguments);
  const QString home = parser.positionalArguments().first();
  const auto refuse = [&err](const QString& why, int code) {
    err << "qzm-mkinstall: " << why << '\n';
    return code;
  };

  // Everything the station would refuse is refused before anything is written.
  const bool configure = parser.isSet(modem);
  qzm::PlantConfig plant;
  if (configure) {
    plant.ModemID = parser.value(modem);
    const QStringList protocols = {"serial", "udp", "tcp-client", "tcp-server"};
    plant.Protocol = static_cast<int>(protocols.indexOf(
        parser.value(protocol).isEmpty() ? QStringLiteral("udp") : parser.value(protocol)));
    if (plant.Protocol < 0)
      return refuse(QStringLiteral("--protocol: one of %1 is needed").arg(protocols.join(", ")),
                    kBadArguments);
    plant.ModemPort = parser.value(port);
    plant.HostIP = parser.value(hostIp);
    plant.HostPort = PortOption(parser, hostPort);
    plant.LocalHostPort = PortOption(parser, localPort);
    if (parser.isSet(hours)) {
      const QStringList range = parser.value(hours).split(QLatin1Char('-'));
      plant.DayChartFrom = range.size() == 2 ? range.value(0).toInt() : 0;
      plant.DayChartTo = range.size() == 2 ? range.value(1).toInt() : 0;
    }
    plant.AutoPatrol = !parser.isSet(noPatrol);
    if (parser.isSet(language)) {
      bool ok = false;
      plant.Language = parser.value(language).toInt(&ok);
      if (!ok) plant.Language = -1;
    }
    plant.InverterIDs = parser.value(inverters).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (const QString problem = qzm::CheckPlant(plant); !problem.isEmpty())
      return refuse(problem + QStringLiteral(" (nothing was written)"), kBadArguments);
  } else {
    for (const QCommandLineOption* option : {&protocol, &port, &hostIp, &hostPort, &localPort,
                                             &hours, &inverters, &noPatrol, &language, &seedDays})
      if (parser.isSet(*option))
        return refuse(QStringLiteral("--%1 needs --modem-id (nothing was written)")
                          .arg(option->names().constFirst()),
                      kBadArguments);
  }
  const bool move = parser.isSet(toServer);
  if (move && (configure || !parser.isSet(serverPath)))
    return refuse(QStringLiteral("--to-server needs --server-path and no plant options"),
                  kBadArguments);

  // The writing itself, once the installation is this run's.
  const auto Build = [&]() -> int {
    QString error;
    if (!qzm::BuildInstallation(home, &error)) return refuse(error, kWriteFailed);
    if (move) {
      const qzm::Installation installation = qzm::ReadInstallation(home);
      qzm::ServerTarget target;
      target.server = parser.value(toServer);
      target.path = parser.value(serverPath);
      target.login = {installation.DBUser, installation.DBPassword};
      target.readers = parser.value(readers).split(QLatin1Char(','), Qt::SkipEmptyParts);
      QStringList report;
      const bool moved = qzm::MoveToServer(home, target, &report, &error);
      QTextStream out(stdout);
      for (const QString& line : report) out << line << '\n';
      if (!moved) return refuse(error, kWriteFailed);
      out << "moved to " << target.server << ':' << target.path
          << "; the rows and energy sums match\n";
      return 0;
    }
    if (!configure) return 0;
    if (!qzm::ConfigurePlant(home, plant, &error)) return refuse(error, kWriteFailed);
    const int days = parser.value(seedDays).toInt();
    if (days > 0 && !qzm::SeedHistory(home, days, QDateTime::currentDateTime(), &error))
      return refuse(QStringLiteral("history: ") + error, kWriteFailed);
    return 0;
  };

  const QFileInfo folder(home);
  const bool made = !folder.exists();
  if (!made) {
    if (const QString problem = qzm::InstallationFolderProblem(home); !problem.isEmpty())
      return refuse(problem, kBadArguments);
  } else if (move) {
    return refuse(qzm::InstallationFolderProblem(home), kBadArguments);
  } else if (!QDir().mkpath(home)) {
    return refuse(QStringLiteral("cannot create %1").arg(home), kBadArguments);
  }
  // What this run made goes again when it fails: a half-made folder is no installation.
  int code = 0;
  {
    qzm::SingleInstance instance(home);
    const qzm::SingleInstance::Claim claim = instance.claim();
    if (claim == qzm::SingleInstance::Claim::Held) {
      // A station runs on it, so the installation is there: a plain build has nothing to do.
      if (!configure && !move && QFileInfo::exists(QDir(home).filePath(qzm::kSysDbFile))) return 0;
      return refuse(QStringLiteral("a station is running on the installation in %1; stop it "
                                   "first (sudo systemctl stop qzmstation for the service). "
                                   "Nothing was changed.")
                        .arg(home),
                    kHeld);
    }
    if (claim == qzm::SingleInstance::Claim::Unusable) {
      code = refuse(instance.problem(), kBadArguments);
    } else {
      const auto locks = OwnEngineLocks();
      code = Build();
    }
  }
  if (code != 0 && made) QDir(home).removeRecursively();
  return code;
}
