#include "EmbeddedEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace qzm {

void PrepareEmbeddedEngine() {
  if (qEnvironmentVariableIsSet("FIREBIRD_LOCK")) return;
#ifdef Q_OS_UNIX
  const QFileInfo shared(QStringLiteral("/tmp/firebird"));
  // A missing folder is created by the engine for us; an existing one must be ours to use.
  if (!shared.exists() || (shared.isWritable() && shared.isExecutable())) return;
  const QString own = QDir::tempPath() + QStringLiteral("/qzm-firebird-") +
                      QString::number(static_cast<qulonglong>(::getuid()));
  QDir().mkpath(own);
  qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
#endif
}

}  // namespace qzm
