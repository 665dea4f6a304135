#include "YearFileMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/stat.h>

#include "core/DiskSync.h"
#include "storage/DatabaseCreator.h"
#include "storage/DatabaseLocation.h"
#include "storage/InstallationPaths.h"
#include "storage/YearFileSchema.h"

namespace qzm {

namespace {

// What a look at the year file found.
enum class Found {
  Missing,     // no such file: it is to be made
  Whole,       // there and usable
  Unfinished,  // begun by a making that was cut off, holds nothing: to be made again
  Unusable,    // there, but cannot be used as it is: left alone
};

struct Look {
  Found found = Found::Missing;
  QString why;  // Unfinished, Unusable: the engine's words or what is missing
};

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

QString Shown(const QString& path) {
  return IsServerDatabase(path) ? path : QDir::toNativeSeparators(path);
}

// The engine's words for a file that a cut-off making left, seen by experiment: killed while
// CREATE DATABASE wrote the file, or out of room while it did. The embedded engine says one of
// the first two (or attaches a file without the schema); a server that ran out of room also
// leaves files it opens with a consistency check. A truncated file ("File size is less than
// expected") is damage, not an unfinished making.
bool LooksUnfinished(const QString& engineText, bool onServer) {
  static const char* const local[] = {"CHARACTER SET UTF8 is not defined",
                                      "is not a valid database"};
  for (const char* signature : local)
    if (engineText.contains(QLatin1String(signature), Qt::CaseInsensitive)) return true;
  return onServer && engineText.contains(QLatin1String("internal Firebird consistency check"),
                                         Qt::CaseInsensitive);
}

bool NoSuchFile(const QString& engineText) {
  return engineText.contains(QLatin1String("No such file or directory"));
}

// The tables and triggers the schema makes, by the names its statements give them.
const QStringList& SchemaObjects() {
  static const QStringList objects = [] {
    QStringList names;
    static const QRegularExpression made(
        QStringLiteral("^\\s*CREATE\\s+(?:TABLE|TRIGGER)\\s+\"?([A-Za-z0-9_$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : YearFileStatements())
      if (const auto match = made.match(statement); match.hasMatch())
        names << match.captured(1).toUpper();
    return names;
  }();
  return objects;
}

// What of the schema a file lacks (empty: it is whole).
QStringList Lacking(const DatabaseContents& contents) {
  QStringList lacking;
  for (const QString& name : SchemaObjects())
    if (!contents.tables.contains(name) && !contents.triggers.contains(name)) lacking << name;
  if (SchemaObjects().isEmpty()) lacking << QStringLiteral("the year-file schema");
  return lacking;
}

// An attached file that a making left before its end: tables or triggers missing, no row.
bool Incomplete(const DatabaseContents& contents) {
  return !contents.rows && !Lacking(contents).isEmpty();
}

QString IncompleteWords(const DatabaseContents& contents) {
  return QStringLiteral("it lacks %1 and holds no rows")
      .arg(Lacking(contents).join(QStringLiteral(", ")));
}

Look LookAtLocal(const QString& path, const DatabaseLogin& login) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
    if (errno == ENOENT) return {Found::Missing, {}};
    return {Found::Unusable, QString::fromLocal8Bit(std::strerror(errno))};
  }
  if (!S_ISREG(info.st_mode)) return {Found::Unusable, QStringLiteral("it is not a file")};
  if (info.st_size == 0) return {Found::Unfinished, QStringLiteral("it is empty, 0 bytes")};
  DatabaseContents contents;
  QString why;
  if (!InspectDatabase(path, login, &contents, &why)) {
    why = why.simplified();
    if (info.st_size <= kUnfinishedYearFileLimit && LooksUnfinished(why, false))
      return {Found::Unfinished,
              QStringLiteral("%1 bytes: %2").arg(static_cast<qint64>(info.st_size)).arg(why)};
    return {Found::Unusable, why};
  }
  if (Incomplete(contents)) return {Found::Unfinished, IncompleteWords(contents)};
  return {Found::Whole, {}};
}

// Renames the unfinished file to "<file>.unfinished" (numbered when taken); *keptAs its name.
bool MoveAside(const QString& path, QString* keptAs, QString* error) {
  for (int n = 1; n < 1000; ++n) {
    QString aside = path + QStringLiteral(".unfinished");
    if (n > 1) aside += QLatin1Char('.') + QString::number(n);
    if (RenameNoReplace(path, aside)) {
      *keptAs = aside;
      SyncPath(QFileInfo(path).absolutePath(), nullptr);
      return true;
    }
    if (errno != EEXIST)
      return Fail(error, QStringLiteral("cannot rename it to %1: %2")
                             .arg(Shown(aside), QString::fromLocal8Bit(std::strerror(errno))));
  }
  return Fail(
      error,
      QStringLiteral("cannot rename it: %1.unfinished.2 to .999 are all taken").arg(Shown(path)));
}

bool MakeFolder(const QString& folder, QString* error) {
  if (QDir().mkpath(folder)) return true;
  const int code = errno;
  const QFileInfo info(folder);
  if (info.exists() && !info.isDir())
    return Fail(
        error,
        QStringLiteral("cannot create the folder %1: a file has that name").arg(Shown(folder)));
  return Fail(error, QStringLiteral("cannot create the folder %1: %2")
                         .arg(Shown(folder), QString::fromLocal8Bit(std::strerror(code))));
}

bool EnsureLocal(const Installation& install, const QString& path, QString* error, QString* note,
                 bool* leftAlone) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!MakeFolder(folder, error)) return false;
  // Looking, moving aside and making are one step per folder: no other maker in this process or
  // another can make the file meanwhile and have it moved aside as unfinished.
  const FolderLock lock(folder);
  if (!lock.held()) return Fail(error, lock.error());
  const DatabaseLogin login = LoginOf(install);
  for (int round = 0; round < 3; ++round) {
    const Look look = LookAtLocal(path, login);
    switch (look.found) {
      case Found::Whole:
        return true;
      case Found::Unusable:
        *leftAlone = true;
        return Fail(error, look.why);
      case Found::Unfinished: {
        QString keptAs, why;
        if (!MoveAside(path, &keptAs, &why)) {
          *leftAlone = true;
          return Fail(error, QStringLiteral("%1 was left unfinished by a making that was cut off "
                                            "(%2), and %3")
                                 .arg(Shown(path), look.why, why));
        }
        *note = QStringLiteral(
                    "%1 was left unfinished by a making that was cut off (%2); it was "
                    "kept as %3 and made again.")
                    .arg(Shown(path), look.why, Shown(keptAs));
        continue;
      }
      case Found::Missing: {
        QString why;
        if (CreateYearFile(path, login, install.DBReaders, &why)) return true;
        // A file made by someone else meanwhile is looked at again.
        if (QFileInfo::exists(path)) continue;
        return Fail(error, why);
      }
    }
  }
  return Fail(error, QStringLiteral("%1 keeps changing while it is made").arg(Shown(path)));
}

// On a server: the look is an attachment, and an incomplete empty file is dropped through it.
Look LookAtServer(const QString& path, const DatabaseLogin& login, bool drop, bool* dropped,
                  QString* droppedWhy) {
  DatabaseContents contents;
  QString why;
  const auto dropIf = [&](const DatabaseContents& c) {
    if (!drop || !Incomplete(c)) return false;
    *droppedWhy = IncompleteWords(c);
    return true;
  };
  if (!InspectDatabase(path, login, &contents, &why, dropIf, dropped)) {
    why = why.simplified();
    if (!droppedWhy->isEmpty())  // to be dropped, and the server refused (another attachment?)
      return {Found::Unfinished,
              *droppedWhy + QStringLiteral("; the server did not drop it: ") + why};
    if (NoSuchFile(why)) return {Found::Missing, why};
    return {Found::Unusable, why};
  }
  if (*dropped) return {Found::Missing, {}};
  if (Incomplete(contents)) return {Found::Unfinished, IncompleteWords(contents)};
  return {Found::Whole, {}};
}

// What to do about a file on the server that cannot be attached.
QString ServerAdvice(const QString& path, const QString& engineText) {
  if (!LooksUnfinished(engineText, true)) return {};
  const QString file = path.mid(path.indexOf(QLatin1Char(':')) + 1);
  return QStringLiteral(
             " — it looks like a file whose making was cut off (a full disk, or a "
             "cut at that moment), which holds no history: delete %1 on the server "
             "once the cause is put right, and the station makes it again (a file "
             "that held history is to be restored from a backup instead).")
      .arg(file);
}

bool EnsureServer(const Installation& install, const QString& path, QString* error, QString* note,
                  bool* leftAlone) {
  // The station's own makers take turns; another station on the same folder is not expected.
  static std::mutex making;
  const std::lock_guard<std::mutex> turn(making);
  const DatabaseLogin login = LoginOf(install);
  for (int round = 0; round < 3; ++round) {
    bool dropped = false;
    QString droppedWhy;
    const Look look = LookAtServer(path, login, true, &dropped, &droppedWhy);
    if (dropped)
      *note = QStringLiteral(
                  "%1 was left unfinished by a making that was cut off (%2); it was "
                  "dropped and made again.")
                  .arg(path, droppedWhy);
    switch (look.found) {
      case Found::Whole:
        return true;
      case Found::Unfinished:  // not dropped
        *leftAlone = true;
        return Fail(error, QStringLiteral("%1 was left unfinished by a making that was cut off "
                                          "(%2); it cannot be made again while it is there")
                               .arg(path, look.why));
      case Found::Unusable:
        *leftAlone = true;
        return Fail(error, look.why + ServerAdvice(path, look.why));
      case Found::Missing: {
        QString why;
        if (CreateYearFile(path, login, install.DBReaders, &why)) return true;
        why = why.simplified();
        // What the failed CREATE left: nothing, a file made meanwhile, or a file that the server
        // cannot open (a full disk leaves one).
        bool ignored = false;
        QString unused;
        const Look after = LookAtServer(path, login, false, &ignored, &unused);
        if (after.found == Found::Whole) return true;
        if (after.found == Found::Unusable)
          why += QStringLiteral(
                     " — the server left an unfinished %1 behind (it says: %2). "
                     "Delete it on the server once the cause is put right; the "
                     "station makes it again.")
                     .arg(path.mid(path.indexOf(QLatin1Char(':')) + 1), after.why);
        return Fail(error, why);
      }
    }
  }
  return Fail(error, QStringLiteral("%1 keeps changing while it is made").arg(path));
}

// The password stays out of every text (the engine is not expected to repeat it).
void Scrub(QString* text, const QString& password) {
  if (text && password.size() >= 4) text->replace(password, QStringLiteral("********"));
}

}  // namespace

QString YearFileName(int year) {
  return QString::number(year).rightJustified(4, QLatin1Char('0')) + QStringLiteral(".fdb");
}

QString YearFilePath(const Installation& install, int year) {
  if (OnServer(install)) return ServerDatabaseName(install, YearFileName(year));
  return install.HomeDir + kDataDir + YearFileName(year);
}

bool EnsureYearFile(const Installation& install, int year, QString* path, QString* error,
                    QString* note, bool* leftAlone) {
  const QString file = YearFilePath(install, year);
  if (path) *path = file;
  QString why, repaired;
  bool left = false;
  const bool ok = OnServer(install) ? EnsureServer(install, file, &why, &repaired, &left)
                                    : EnsureLocal(install, file, &why, &repaired, &left);
  if (leftAlone) *leftAlone = !ok && left;
  Scrub(&why, install.DBPassword);
  Scrub(&repaired, install.DBPassword);
  if (note) *note = repaired;
  if (!ok && error) *error = why;
  return ok;
}

}  // namespace qzm
