// qzm-calgen <homeDir>: writes the calibration files of an installation folder.
#include "CalibrationWriter.h"

#include <QCoreApplication>
#include <QTextStream>

// Exit status 0 means the set was written or the help shown, 1 that writing failed, 2 that the
// command line was wrong.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = app.arguments();
  // The program name counts as the first entry, so a size of 2 means exactly one argument.
  if (args.size() == 2 && (args.at(1) == QLatin1String("--help") || args.at(1) == "-h")) {
    QTextStream(stdout) << "usage: qzm-calgen <installation folder>\n"
                           "Writes the generated calibration set (MIArray/MIArray<row>/MI*.cfg) "
                           "into the folder.\n";
    return 0;
  }
  if (args.size() != 2) {
    err << "usage: qzm-calgen <installation folder>\n";
    return 2;
  }
  QString error;
  if (!qzm::WriteCalibrationSet(args.at(1), &error)) {
    err << "qzm-calgen: " << error << '\n';
    return 1;
  }
  return 0;
}
