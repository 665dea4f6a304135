/*
 * Builds the name and login under which a server's databases are opened, and turns an engine's
 * failure text into a message for the operator. The functions keep no state. The message code
 * splits a server name at the colon that the name builder put in, so the two must agree on that
 * format.
 */
#include "DatabaseLocation.h"

#include <QDir>

#include "core/SharedState.h"
#include "core/TextTable.h"
#include "core/Texts.h"

namespace qzm {

bool OnServer(const Installation& install) {
  return !install.DBServer.isEmpty();
}

QString ServerDatabaseName(const Installation& install, const QString& file) {
  QString folder = install.DBPath;
  // Exactly one slash joins folder and file: "srv", "/data" and "A.FDB" give "srv:/data/A.FDB". An
  // empty path gets no slash, which would turn "srv:A.FDB" into a path from the root.
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return install.DBServer + QLatin1Char(':') + folder + file;
}

DatabaseLogin LoginOf(const Installation& install) {
  return {install.DBUser, install.DBPassword};
}

QString DescribeOpenError(const SystemSettings& settings, const Installation& install,
                          const QString& database, const QString& engineText) {
  // The server's part of the name goes into s%, the path into f%.
  QString server = LangText(settings, Txt::ThisComputer);
  QString file = QDir::toNativeSeparators(database);
  if (IsServerDatabase(database)) {
    // The first colon ends the server part, so a drive letter survives: "srv:C:/data/A.FDB" splits
    // into "srv" and "C:/data/A.FDB".
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    server = database.left(colon);
    file = database.mid(colon + 1);
  }
  // Line breaks and runs of spaces become single spaces, so a phrase the engine wrapped still
  // matches below.
  const QString words = engineText.simplified();
  const auto has = [&words](const char* part) {
    return words.contains(QLatin1String(part), Qt::CaseInsensitive);
  };
  int text = Txt::DbOpenFailed;
  // The first match wins, so text that fits several cases gets the earliest; text that fits none
  // keeps DbOpenFailed.
  if (has("already opened with engine instance") || has("incompatible with current"))
    text = Txt::DbInUse;
  else if (has("user name and password are not defined"))
    text = Txt::DbLoginRefused;
  else if (has("Permission denied"))
    text = Txt::DbNoAccess;
  else if (has("No such file or directory"))
    text = Txt::DbMissing;
  else if (has("wire encryption") || has("WireCrypt"))
    text = Txt::DbWireCrypt;
  else if (has("Unable to complete network request") || has("Connection refused") ||
           has("Failed to establish"))
    text = Txt::DbUnreachable;
  QString message =
      TextTable::fill(LangText(settings, text), {{QStringLiteral("s%"), server},
                                                 {QStringLiteral("f%"), file},
                                                 {QStringLiteral("u%"), install.DBUser},
                                                 {QStringLiteral("e%"), words}});
  // The engine's own words stay with the file-in-use message: which process holds the file
  // is told by them (another station, a server), and callers recognise them.
  if (text == Txt::DbInUse) message += QStringLiteral(" (") + words + QLatin1Char(')');
  return message;
}

}  // namespace qzm
