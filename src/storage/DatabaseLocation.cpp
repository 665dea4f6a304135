/*
 * Forms database names and logins from the installation's settings and words the message for a
 * database that failed to open. DescribeOpenError searches the engine's text for known phrases,
 * lets the first match choose a station text, and fills in server, file, user and the engine's
 * words.
 */
#include "DatabaseLocation.h"

#include <QDir>

#include "core/SharedState.h"
#include "core/TextTable.h"

namespace qzm {

bool OnServer(const Installation& install) {
  return !install.DBServer.isEmpty();
}

// Server db1 with path /data and file 2024.fdb gives db1:/data/2024.fdb; a slash is added only
// where the path lacks one. With an empty path the file follows the colon directly, as in
// db1:2024.fdb.
QString ServerDatabaseName(const Installation& install, const QString& file) {
  QString folder = install.DBPath;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return install.DBServer + QLatin1Char(':') + folder + file;
}

DatabaseLogin LoginOf(const Installation& install) {
  return {install.DBUser, install.DBPassword};
}

QString DescribeOpenError(const SharedState& state, const Installation& install,
                          const QString& database, const QString& engineText) {
  // The server's part of the name goes into s%, the path into f%.
  QString server = state.LangText(1057);
  QString file = QDir::toNativeSeparators(database);
  if (IsServerDatabase(database)) {
    // The first colon divides the name: db1/3051:/data/2024.fdb gives db1/3051 as server and
    // /data/2024.fdb as file. A local name keeps the station text set above as its server.
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    server = database.left(colon);
    file = database.mid(colon + 1);
  }
  const QString words = engineText.simplified();
  const auto has = [&words](const char* part) {
    return words.contains(QLatin1String(part), Qt::CaseInsensitive);
  };
  // Stays in force when no phrase below matches. The tests run in order and ignore case, so a text
  // holding several phrases gets the message of the first one tested.
  int text = 1056;
  if (has("already opened with engine instance") || has("incompatible with current"))
    text = 1050;
  else if (has("user name and password are not defined"))
    text = 1051;
  else if (has("Permission denied"))
    text = 1052;
  else if (has("No such file or directory"))
    text = 1053;
  else if (has("wire encryption") || has("WireCrypt"))
    text = 1055;
  else if (has("Unable to complete network request") || has("Connection refused") ||
           has("Failed to establish"))
    text = 1054;
  QString message = TextTable::fill(state.LangText(text), {{QStringLiteral("s%"), server},
                                                           {QStringLiteral("f%"), file},
                                                           {QStringLiteral("u%"), install.DBUser},
                                                           {QStringLiteral("e%"), words}});
  // The engine's own words stay with the file-in-use message: which process holds the file
  // is told by them (another station, a server), and callers recognise them.
  if (text == 1050) message += QStringLiteral(" (") + words + QLatin1Char(')');
  return message;
}

}  // namespace qzm
