/*
 * Asks for the web login's password twice and stores the user name with a hash of the password in
 * the installation's configuration file. Both entries are read and compared before any setting is
 * changed, so a refused entry leaves the file as it was. The result is an exit code: 0 when
 * stored, 2 for a bad name or entry, 5 when the file cannot be written.
 */
#include "WebPasswordCommand.h"

#include "core/ConfigFile.h"
#include "storage/InstallationPaths.h"
#include "web/PasswordHash.h"

#include <termios.h>
#include <unistd.h>

namespace qzm {

namespace {

// One line from `in`, without echo when it is a terminal.
QString ReadSecretLine(std::FILE* in) {
  const int fd = fileno(in);
  termios saved{};
  const bool terminal = isatty(fd) && tcgetattr(fd, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input typed before echo went off.
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  QByteArray line;
  // End of input closes the line too, so a piped last line needs no newline, and an empty stream
  // gives an empty password, which the caller refuses.
  for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in))
    line.append(static_cast<char>(c));
  if (terminal) tcsetattr(fd, TCSAFLUSH, &saved);
  if (line.endsWith('\r')) line.chop(1);
  const QString text = QString::fromUtf8(line);
  line.fill('\0');
  return text;
}

}  // namespace

int RunWebPassword(const QString& home, const QString& user, std::FILE* in, QTextStream& out,
                   QTextStream& err) {
  ConfigFile file(ConfigFileOf(home));
  // The given user wins, then the stored one, then admin.
  const QString name =
      user.isEmpty() ? file.Value(QStringLiteral("Web/User")).value_or(QStringLiteral("admin"))
                     : user;
  if (name.isEmpty() || name.contains(QLatin1Char(':'))) {
    err << "bad user \"" << name << "\": a name without ':'\n";
    return 2;
  }
  out << "Password for the web page's user " << name << ": " << Qt::flush;
  const QString first = ReadSecretLine(in);
  out << "\nOnce more: " << Qt::flush;
  const QString second = ReadSecretLine(in);
  out << "\n";
  if (first.isEmpty() || first != second) {
    err << (first.isEmpty() ? "no password given\n" : "the two entries differ\n");
    return 2;
  }
  file.Set(QStringLiteral("Web/User"), name);
  file.Set(QStringLiteral("Web/PasswordHash"), MakePasswordHash(first));
  QString error;
  if (!file.Save(&error)) {
    err << "cannot write " << file.Path() << ": " << error << "\n";
    return 5;
  }
  out << "The web page's login is stored in " << file.Path() << ".\n";
  return 0;
}

}  // namespace qzm
