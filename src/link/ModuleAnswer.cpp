#include "ModuleAnswer.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

namespace qzm {

namespace {

// Only an address the station may talk to: never the "any" or the broadcast address. One of
// this computer's own is a module here (a simulator, a relay). Its numbers are decimal without
// leading zeros: the address parser reads "010" as octal, so "010.0.0.1" would have the
// station talk to 8.0.0.1 when the text says 10.0.0.1.
bool IsModuleAddress(const QString& text) {
  static const QRegularExpression dotted(
      QStringLiteral("^(0|[1-9][0-9]{0,2})(\\.(0|[1-9][0-9]{0,2})){3}$"));
  const QHostAddress address(text);
  return dotted.match(text).hasMatch() && address.protocol() == QAbstractSocket::IPv4Protocol &&
         address != QHostAddress(QHostAddress::AnyIPv4) &&
         address != QHostAddress(QHostAddress::Broadcast);
}

// A port the module can listen on: decimal digits of 1..65535. Anything else names none (the
// UDP transport would take a larger number modulo 65536, a port the module never named).
bool IsPort(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,5}\\z"));
  if (!digits.match(text).hasMatch()) return false;
  const int port = text.toInt();
  return port >= 1 && port <= 65535;
}

// Field 0 protocol, field 1 role, field 2 port; commas and blanks separate fields.
void ReadSetting(const QString& text, ModuleAnswer& a) {
  static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
  const QStringList f = text.split(separators, Qt::SkipEmptyParts);
  const QString protocol = f.value(0).toUpper(), role = f.value(1).toUpper();
  if (IsPort(f.value(2))) a.port = f.value(2);
  if (protocol == QStringLiteral("UDP"))
    a.mode = ModuleAnswer::Mode::Udp;
  else if (protocol == QStringLiteral("TCP") && role == QStringLiteral("SERVER"))
    a.mode = ModuleAnswer::Mode::TcpClient;
}

}  // namespace

ModuleAnswer ReadModuleAnswer(const QByteArray& datagram) {
  using Kind = ModuleAnswer::Kind;
  ModuleAnswer a;
  const QString s = QString::fromLatin1(datagram);  // one character per byte
  const QString upper = s.toUpper();
  if (s.trimmed().toUpper() == QStringLiteral("+ERR=-2")) {
    a.kind = Kind::SettingRefused;
  } else if (datagram == kModuleDiscoveryRequest) {
    a.kind = Kind::OwnRequest;
  } else if (datagram == kModuleCommandMode) {
    a.kind = Kind::CommandMode;
  } else if (upper.left(4) == QStringLiteral("+OK=")) {
    a.kind = Kind::Setting;
    ReadSetting(s.mid(4), a);
  } else if (upper.left(3) == QStringLiteral("+OK") || upper.left(4) == QStringLiteral("+ERR")) {
    a.kind = Kind::OtherReply;
  } else {
    const QString text = s.section(QLatin1Char(','), 0, 0).trimmed();
    a.kind = IsModuleAddress(text) ? Kind::Address : Kind::NoAddress;
    if (a.kind == Kind::Address) a.address = text;
  }
  return a;
}

}  // namespace qzm
