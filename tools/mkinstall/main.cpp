// qzm-mkinstall <homeDir> [plant options]: builds an installation folder for the station and,
// when a modem ID is given, fills it with a configured plant (as after a finished first run).
// --seed-days n also records n days of simulated history up to now, so the charts show a
// plant with a past.
//
// qzm-mkinstall <homeDir> --to-server HOST[/PORT] --server-path DIR [--readers U1,U2]
// moves the installation's system database and year files onto a Firebird server (as the
// installation's [Database] User and Password), checks rows and energy sums of the copy, and
// then points the installation's qzmsys.cfg at the server. Nothing on the server is replaced.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "DemoHistory.h"
#include "Installation.h"
#include "PlantConfig.h"
#include "ServerMove.h"
#include "core/SharedState.h"
#include "storage/InstallationPaths.h"

// Runs in up to three steps, each relying on the one before: build the folder, configure the
// plant, record its history. A move to a server replaces the last two. The exit status is 0 on
// success, 1 when a step failed and 2 when the folder argument is missing or repeated or the
// protocol is unknown.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Builds a station installation folder."));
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
  // Ends the program itself for --help and for options it does not know, so nothing has been
  // created by then.
  parser.process(app);
  if (parser.positionalArguments().size() != 1) parser.showHelp(2);
  const QString home = parser.positionalArguments().first();

  QString error;
  // Done in every mode. It adds only what is missing, so running the tool again on an existing
  // folder keeps its databases and configuration.
  if (!qzm::BuildInstallation(home, &error)) {
    err << "qzm-mkinstall: " << error << '\n';
    return 1;
  }
  // This branch returns in either case, so plant and seeding options given along with --to-server
  // have no effect.
  if (parser.isSet(toServer)) {
    const qzm::Installation installation = qzm::ReadInstallation(home);
    qzm::ServerTarget target;
    target.server = parser.value(toServer);
    // Empty when --server-path is not given; MoveToServer refuses that before it touches a
    // database.
    target.path = parser.value(serverPath);
    // The login comes from the installation's configuration rather than the command line, and
    // MoveToServer writes the same one back with the server's name and path.
    target.login = {installation.DBUser, installation.DBPassword};
    target.readers = parser.value(readers).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList report;
    const bool moved = qzm::MoveToServer(home, target, &report, &error);
    QTextStream out(stdout);
    // Printed before the result is examined, so after a failure the output still lists the
    // databases that had been moved and checked.
    for (const QString& line : report) out << line << '\n';
    if (!moved) {
      err << "qzm-mkinstall: " << error << '\n';
      return 1;
    }
    out << "moved to " << target.server << ':' << target.path
        << "; the rows and energy sums match\n";
    return 0;
  }
  // Without a modem ID there is no plant to configure, so the bare installation is the result and
  // --seed-days is not looked at.
  if (!parser.isSet(modem)) return 0;

  qzm::PlantConfig plant;
  plant.ModemID = parser.value(modem);
  const QStringList protocols = {"serial", "udp", "tcp-client", "tcp-server"};
  // The position in the list is the protocol number: "serial" gives 0 and "tcp-server" 3, so the
  // order must match PlantConfig::Protocol. No option means "udp", which is 1, and an unknown word
  // gives -1.
  plant.Protocol = static_cast<int>(protocols.indexOf(
      parser.value(protocol).isEmpty() ? QStringLiteral("udp") : parser.value(protocol)));
  if (plant.Protocol < 0) parser.showHelp(2);
  plant.ModemPort = parser.value(port);
  plant.HostIP = parser.value(hostIp);
  plant.HostPort = parser.value(hostPort).toInt();
  plant.LocalHostPort = parser.value(localPort).toInt();
  if (parser.isSet(hours)) {
    const QStringList range = parser.value(hours).split(QLatin1Char('-'));
    // value() yields an empty string for a missing part and toInt() turns that into 0. "6" alone
    // thus becomes 6 to 0, which ConfigurePlant rejects.
    plant.DayChartFrom = range.value(0).toInt();
    plant.DayChartTo = range.value(1).toInt();
  }
  plant.AutoPatrol = !parser.isSet(noPatrol);
  if (parser.isSet(language)) plant.Language = parser.value(language).toInt();
  // Skipping empty parts makes a missing option an empty list instead of one empty ID, which would
  // be checked as an inverter ID. Stray commas are ignored in the same way.
  plant.InverterIDs = parser.value(inverters).split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (!qzm::ConfigurePlant(home, plant, &error)) {
    err << "qzm-mkinstall: " << error << '\n';
    return 1;
  }
  // A missing or non-numeric value becomes 0, and like a negative one it records nothing. Seeding
  // comes after ConfigurePlant because it loads the hours and the inverters from the saved
  // settings.
  const int days = parser.value(seedDays).toInt();
  if (days > 0 && !qzm::SeedHistory(home, days, QDateTime::currentDateTime(), &error)) {
    err << "qzm-mkinstall: history: " << error << '\n';
    return 1;
  }
  return 0;
}
