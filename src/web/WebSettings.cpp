/*
 * Fills a WebSettings from the [Web] section, starting from the struct's defaults. A bad port,
 * address or password hash is reported and its default stays, and reading goes on with the next
 * key.
 */
#include "WebSettings.h"

#include "core/ConfigFile.h"

namespace qzm {

namespace {

// A caller may pass null for problems; the defaults then apply without a word.
void Report(QStringList* problems, const QString& key, const QString& value, const QString& why) {
  if (problems) *problems << QStringLiteral("qzmsys.cfg: Web/%1 \"%2\" %3").arg(key, value, why);
}

}  // namespace

WebSettings ReadWebSettings(const ConfigFile& file, QStringList* problems) {
  WebSettings s;
  const auto value = [&](const char* key) {
    return file.Value(QStringLiteral("Web/") + QLatin1String(key));
  };
  // A missing key keeps the default silently. "70000" is reported and leaves 8980.
  if (const std::optional<QString> text = value("Port")) {
    bool ok = false;
    const int port = text->trimmed().toInt(&ok);
    if (ok && port >= 0 && port <= 65535)
      s.port = port;
    else
      Report(problems, QStringLiteral("Port"), *text,
             QStringLiteral("is not a port 0-65535: 8980 is used"));
  }
  if (const std::optional<QString> text = value("Bind")) {
    const QHostAddress address(text->trimmed());
    if (!address.isNull())
      s.bind = address;
    else
      Report(problems, QStringLiteral("Bind"), *text,
             QStringLiteral("is not an IP address: 127.0.0.1 is used"));
  }
  s.user = value("User").value_or(QString()).trimmed();
  // A refused hash stays empty, so HasLogin is false and MayListen then allows only a loopback
  // address.
  const QString hash = value("PasswordHash").value_or(QString()).trimmed();
  // A password in the clear is not taken, and not repeated in the problem either.
  if (!hash.isEmpty() && !hash.startsWith(QLatin1String("pbkdf2-sha256$")))
    Report(problems, QStringLiteral("PasswordHash"), QStringLiteral("..."),
           QStringLiteral("is not a hash written by --web-password: no login"));
  else
    s.passwordHash = hash;
  // Only the paths are taken here; WebServer::Start opens the files and reports what it cannot
  // read.
  s.certificate = value("Certificate").value_or(QString()).trimmed();
  s.key = value("Key").value_or(QString()).trimmed();
  return s;
}

}  // namespace qzm
