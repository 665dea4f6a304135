// qzm-mkinstall <homeDir>: builds an installation folder for the station.

#include <QCoreApplication>
#include <QTextStream>

#include "Installation.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = app.arguments();
  if (args.size() != 2) {
    err << "usage: qzm-mkinstall <installation folder>\n";
    return 2;
  }
  QString error;
  if (!qzm::BuildInstallation(args[1], &error)) {
    err << "qzm-mkinstall: " << error << '\n';
    return 1;
  }
  return 0;
}
