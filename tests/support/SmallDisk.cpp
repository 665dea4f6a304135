/*
 * Mounts a size-limited tmpfs and runs gfix, both by calling the system's command-line programs
 * through one helper. A failure in the constructor is kept as text in unavailable_, so a test can
 * skip with the reason, and only a successful mount sets mounted_, which decides whether the
 * destructor unmounts. The folder itself stays after the unmount.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace qzm {

namespace {

// Runs a program; its output when it fails, "" when it succeeds.
bool Run(const QString& program, const QStringList& args, QString* output) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  // False also when the program could not be started, so errorString tells a missing program from
  // a time-out.
  if (!process.waitForFinished(60000)) {
    if (output) *output = QStringLiteral("%1 did not run: %2").arg(program, process.errorString());
    return false;
  }
  const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
  // The output is handed over on success too, so callers judge by the return value. GfixValidate
  // relies on this to see what a successful run reported.
  if (output) *output = said;
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

SmallDisk::SmallDisk(const QString& folder, const QString& size)
    : folder_(QFileInfo(folder).absoluteFilePath()) {
  if (::geteuid() != 0) {
    unavailable_ = QStringLiteral("mounting a small tmpfs needs root (the tests run as uid %1)")
                       .arg(::geteuid());
    return;
  }
  if (!QDir().mkpath(folder_)) {
    unavailable_ = QStringLiteral("cannot create %1").arg(folder_);
    return;
  }
  QString said;
  if (!Run(QStringLiteral("mount"),
           {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
            QStringLiteral("size=") + size + QStringLiteral(",mode=0777"), QStringLiteral("tmpfs"),
            folder_},
           &said)) {
    unavailable_ = QStringLiteral(
                       "cannot mount a tmpfs on %1 here (a container without the right to "
                       "mount?): %2")
                       .arg(folder_, said);
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  if (!mounted_) return;
  // A plain unmount fails while a file there is still open. With -l the mount leaves the folder at
  // once and is released when the last user lets go.
  if (!Run(QStringLiteral("umount"), {folder_}, nullptr))
    Run(QStringLiteral("umount"), {QStringLiteral("-l"), folder_}, nullptr);
}

bool SmallDisk::Resize(const QString& size, QString* error) {
  return Run(QStringLiteral("mount"),
             {QStringLiteral("-o"), QStringLiteral("remount,size=") + size, folder_}, error);
}

QString GfixValidate(const QString& file) {
  QString said;
  // An empty result means nothing to report, so a failed run without output gets a text of its
  // own.
  if (!Run(QStringLiteral("gfix"),
           {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
            QStringLiteral("SYSDBA"), file},
           &said))
    return said.isEmpty() ? QStringLiteral("gfix failed without a word") : said;
  return said;
}

}  // namespace qzm
