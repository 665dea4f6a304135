// The module search's answers. Property: reading a datagram never crashes and is pure; an
// address is taken only when the answer's first field is a well-formed dotted IPv4 address
// other than the "any" and the broadcast address, and it is then that text, naming the
// address its digits say; a network setting comes only from a "+ok=" answer, its port only
// from a third field that is a port number (the digits as sent), its mode from its first two
// fields; and the exchange answers are never taken for a module's address.
#include "fuzz/support/FuzzCheck.h"
#include "link/ModuleAnswer.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

#include <cstdint>

using namespace qzm;

namespace {

// The value of a well-formed dotted address (four decimal numbers 0..255 without leading
// zeros), or -1.
qint64 DottedValue(const QString& text) {
  const QStringList groups = text.split(QLatin1Char('.'));
  if (groups.size() != 4) return -1;
  qint64 value = 0;
  for (const QString& g : groups) {
    if (g.isEmpty() || g.size() > 3 || (g.size() > 1 && g[0] == QLatin1Char('0'))) return -1;
    int n = 0;
    for (QChar c : g) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
      n = n * 10 + (c.unicode() - '0');
    }
    if (n > 255) return -1;
    value = value * 256 + n;
  }
  return value;
}

bool IsPortNumber(const QString& text) {
  if (text.isEmpty() || text.size() > 5) return false;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  const int port = text.toInt();
  return port >= 1 && port <= 65535;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Kind = ModuleAnswer::Kind;
  const QByteArray datagram(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const ModuleAnswer a = ReadModuleAnswer(datagram);
  const ModuleAnswer b = ReadModuleAnswer(datagram);
  FUZZ_CHECK(a.kind == b.kind && a.address == b.address && a.port == b.port && a.mode == b.mode,
             "reading the same datagram twice gave two answers");

  const QString text = QString::fromLatin1(datagram);
  const QString upper = text.toUpper();
  const bool reply = upper.startsWith(QLatin1String("+OK")) ||
                     upper.startsWith(QLatin1String("+ERR")) ||
                     text.trimmed().toUpper() == QLatin1String("+ERR=-2");
  FUZZ_CHECK(a.Exchange() == reply, "an exchange answer taken for another, or the reverse");
  FUZZ_CHECK((a.kind == Kind::OwnRequest) == (datagram == kModuleDiscoveryRequest),
             "our own request is not told apart by what it says");

  if (a.kind == Kind::Address || a.kind == Kind::NoAddress) {
    const QString first = text.section(QLatin1Char(','), 0, 0).trimmed();
    const qint64 value = DottedValue(first);
    const bool usable = value > 0 && value < 0xFFFFFFFF;
    FUZZ_CHECK((a.kind == Kind::Address) == usable,
               "an address taken that is no usable dotted address, or one refused that is");
    if (a.kind == Kind::Address) {
      FUZZ_CHECK(a.address == first, "the address taken is not the answer's text");
      FUZZ_CHECK(QHostAddress(a.address).toIPv4Address() == static_cast<quint32>(value),
                 "the address taken names another address than its digits say");
    }
  } else {
    FUZZ_CHECK(a.address.isEmpty(), "an address taken from an answer that is none");
  }

  if (a.kind == Kind::Setting) {
    FUZZ_CHECK(upper.startsWith(QLatin1String("+OK=")), "a setting read from no \"+ok=\"");
    const QStringList fields =
        text.mid(4).split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    FUZZ_CHECK(a.port.isEmpty() || (a.port == fields.value(2) && IsPortNumber(a.port)),
               "a port taken that is not the setting's port number");
    FUZZ_CHECK(!IsPortNumber(fields.value(2)) || a.port == fields.value(2),
               "the setting's port number was not taken");
    const QString protocol = fields.value(0).toUpper(), role = fields.value(1).toUpper();
    const ModuleAnswer::Mode mode =
        protocol == QLatin1String("UDP") ? ModuleAnswer::Mode::Udp
        : protocol == QLatin1String("TCP") && role == QLatin1String("SERVER")
            ? ModuleAnswer::Mode::TcpClient
            : ModuleAnswer::Mode::Unchanged;
    FUZZ_CHECK(a.mode == mode, "the setting's mode is not what its fields say");
  } else {
    FUZZ_CHECK(a.port.isEmpty() && a.mode == ModuleAnswer::Mode::Unchanged,
               "a setting read from an answer that is none");
  }
  return 0;
}
