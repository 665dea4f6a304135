#pragma once
// The web page's settings of qzmsys.cfg, section [Web]. Port 0 turns the page off.

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace qzm {

class ConfigFile;

struct WebSettings {
  int port = 8980;  // 0: no web page
  QHostAddress bind{QHostAddress::LocalHost};
  QString user;
  QString passwordHash;  // pbkdf2-sha256$iterations$salt$hash, never the password
  QString certificate;   // PEM files: both set turn on HTTPS
  QString key;

  bool Enabled() const { return port != 0; }
  bool HasLogin() const { return !user.isEmpty() && !passwordHash.isEmpty(); }
  bool Https() const { return !certificate.isEmpty() && !key.isEmpty(); }
  // Only the machine itself may reach a page without a login.
  bool MayListen() const { return HasLogin() || bind.isLoopback(); }
};

// Reads [Web]; a value the station cannot use is named in `problems` and its default is used.
WebSettings ReadWebSettings(const ConfigFile& file, QStringList* problems);

}  // namespace qzm
