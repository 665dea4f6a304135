/*
 * Turns the command line into a SimOptions value, or into no value plus a text in error.
 * ParseSimOptions registers the options, parses the arguments and then converts them group by
 * group with the small helpers, stopping at the first bad one so that its message survives. The
 * transport is settled before the port checks because it decides which port is mandatory. Options
 * that were not given mostly leave the defaults of SimOptions untouched.
 */
#include "SimOptions.h"

#include <QCommandLineParser>

namespace zelsim {

namespace {

bool ParseHex(const QString& text, int digits, quint32* value) {
  // The exact length rules out shortened IDs and, with at most 8 digits asked for, overflow of the
  // 32-bit result: "1A" is refused where four digits are wanted.
  if (text.size() != digits) return false;
  bool ok = false;
  *value = text.toUInt(&ok, 16);
  return ok;
}

bool ParseIdList(const QString& text, QSet<std::uint16_t>* ids, QString* error) {
  // An empty text yields no IDs and succeeds, which lets the caller pass options that were not
  // given. Stray commas are skipped, and duplicates collapse in the set.
  for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
    quint32 id = 0;
    if (!ParseHex(part.trimmed(), 4, &id)) {
      *error = QStringLiteral("bad inverter ID '%1'").arg(part);
      return false;
    }
    ids->insert(std::uint16_t(id));
  }
  return true;
}

bool ParseInverters(const QString& text, QList<InverterSpec>* list, QString* error) {
  for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
    // "1A2B:3,1A2C" gives row 3 for the first inverter and row 0 for the second. The limit of 9
    // matters later: the device packs 6 plus the row into one nibble.
    const QStringList idRow = part.trimmed().split(':');
    quint32 id = 0;
    bool rowOk = true;
    const int row = idRow.size() > 1 ? idRow[1].toInt(&rowOk) : 0;
    if (idRow.size() > 2 || !ParseHex(idRow[0], 4, &id) || !rowOk || row < 0 || row > 9) {
      *error = QStringLiteral("bad inverter '%1' (want ID[:row], row 0..9)").arg(part);
      return false;
    }
    // Order is kept and matters, as the first entry acts as the inverter on the bench when IDs are
    // read or written.
    list->append(InverterSpec{std::uint16_t(id), row});
  }
  return true;
}

bool ParsePort(const QString& text, quint16* port, QString* error) {
  bool ok = false;
  const uint v = text.toUInt(&ok);
  // Zero is refused so that a port of zero can later stand for an option that was not given.
  if (!ok || v == 0 || v > 65535) {
    *error = QStringLiteral("bad port '%1'").arg(text);
    return false;
  }
  *port = quint16(v);
  return true;
}

bool ParseCount(const QString& text, int* n, QString* error) {
  bool ok = false;
  *n = text.toInt(&ok);
  // Zero is a valid count. Refusing negatives keeps -1 free for the --split switch. The target has
  // been written even when this fails, so the caller must drop the options, as it does.
  if (!ok || *n < 0) {
    *error = QStringLiteral("bad number '%1'").arg(text);
    return false;
  }
  return true;
}

}  // namespace

// The arguments must come without the program name. The error pointer is written without a null
// check and only when no value is returned.
std::optional<SimOptions> ParseSimOptions(const QStringList& args, QString* error) {
  QCommandLineParser p;
  // Declares an option that takes a value. If such an option is repeated, value() yields the last
  // one given; only the options read with values() further down collect them all.
  auto value = [&p](const char* name, const char* help) {
    p.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                   QStringLiteral("value")));
  };
  auto flag = [&p](const char* name, const char* help) {
    p.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help)));
  };
  value("home", "installation folder with MIArray/MIArray<n>/MI*.cfg");
  value("modem-id", "modem identity, 8 hex digits");
  value("inverters", "comma-separated ID[:row]");
  value("transport", "serial|udp|tcp-server|tcp-client");
  value("listen-port", "udp: receive port; tcp-server: listening port");
  value("reply-port", "udp: port on 127.0.0.1 the answers go to");
  value("connect-port", "tcp-client: port on 127.0.0.1 to connect to");
  value("frame-log", "file for every received frame as command text");
  value("values-log", "file for the values behind every status and five-minute answer");
  value("sun-time", "fixed time of day HH:MM for the sun curve");
  value("mains-volts", "AC voltage the inverters report (default 230)");
  value("unlock-byte", "E4 trailer byte the inverters require (2 hex digits; default any)");
  value("silent", "inverter IDs that never answer");
  flag("silent-modem", "nothing answers");
  value("wrong-echo", "inverter IDs whose answers carry a wrong byte");
  flag("wrong-echo-modem", "the modem's own answers carry a wrong byte");
  value("garbage", "inverter IDs that answer with random bytes");
  p.addOption(QCommandLineOption(QStringLiteral("derate"),
                                 QStringLiteral("ID:PCT, an inverter producing PCT % of its "
                                                "neighbours (repeatable)"),
                                 QStringLiteral("value")));
  p.addOption(QCommandLineOption(QStringLiteral("shade"),
                                 QStringLiteral("ID:HH:MM-HH:MM, an inverter shaded meanwhile "
                                                "every day (repeatable)"),
                                 QStringLiteral("value")));
  p.addOption(QCommandLineOption(QStringLiteral("intermittent"),
                                 QStringLiteral("ID:PCT, an inverter missing PCT % of its reads "
                                                "(repeatable)"),
                                 QStringLiteral("value")));
  flag("f8-ff00", "answer the connection test with FF 00 in the inverter field");
  flag("split", "write every answer in two chunks");
  value("split-first", "write only the first N answers in two chunks");
  value("split-at", "write only the N-th answer (1-based) in two chunks");
  value("split-gap-ms", "pause between the two chunks of a split answer (default 150)");
  value("baud", "pace answers as a serial line of this speed (request and answer wire time)");
  value("delay-ms", "delay before each answer");
  value("drop-after", "tcp: close the connection after N frames");
  value("wifi-port", "answer the Wi-Fi module's discovery and AT commands on this UDP port");
  value("wifi-discovery", "wifi: the discovery answer (default \"127.0.0.1,ACCF23A11000,HF-A11\")");
  value("wifi-netp", "wifi: the network setting after \"+ok=\" (default from the transport)");
  value("wifi-error", "wifi: answer AT+NETP with this text instead, e.g. \"+ERR=-2\"");

  const QCommandLineOption help = p.addHelpOption();
  // The parser treats the first entry as the program name, so one is put in front; otherwise the
  // first real argument would be swallowed. Unlike process(), parse() reports problems without
  // ending the program.
  if (!p.parse(QStringList{QStringLiteral("zelsim")} + args)) {
    *error = p.errorText();
    return std::nullopt;
  }
  // Help travels the same way as a failure: no value, with the help text in error. The caller
  // cannot tell the two apart by the return value alone.
  if (p.isSet(help)) {
    *error = p.helpText();
    return std::nullopt;
  }
  if (!p.positionalArguments().isEmpty()) {
    *error = QStringLiteral("unexpected argument '%1'").arg(p.positionalArguments().first());
    return std::nullopt;
  }

  SimOptions o;
  o.home = p.value("home");
  o.frameLog = p.value("frame-log");
  o.valuesLog = p.value("values-log");

  if (p.isSet("modem-id")) {
    quint32 id = 0;
    if (!ParseHex(p.value("modem-id"), 8, &id)) {
      *error = QStringLiteral("bad modem ID '%1'").arg(p.value("modem-id"));
      return std::nullopt;
    }
    o.device.modemId = id;
  }
  // Without the option the list stays empty and parsing still succeeds; the modem then answers its
  // own commands, but requests addressed to an inverter get no answer.
  if (!ParseInverters(p.value("inverters"), &o.device.inverters, error)) return std::nullopt;

  const QString transport = p.value("transport");
  // Serial is the default when no transport is named.
  if (transport.isEmpty() || transport == "serial") {
    o.transport = TransportKind::Serial;
  } else if (transport == "udp") {
    o.transport = TransportKind::Udp;
  } else if (transport == "tcp-server") {
    o.transport = TransportKind::TcpServer;
  } else if (transport == "tcp-client") {
    o.transport = TransportKind::TcpClient;
  } else {
    *error = QStringLiteral("bad transport '%1'").arg(transport);
    return std::nullopt;
  }
  // Framing follows from the transport and has no option of its own: each kind but serial uses the
  // prefix and the extra bytes.
  o.device.network = o.transport != TransportKind::Serial;

  if (p.isSet("listen-port") && !ParsePort(p.value("listen-port"), &o.listenPort, error)) {
    return std::nullopt;
  }
  if (p.isSet("reply-port") && !ParsePort(p.value("reply-port"), &o.replyPort, error)) {
    return std::nullopt;
  }
  // The Wi-Fi texts are taken over unchecked and are empty when not given.
  o.wifiDiscovery = p.value("wifi-discovery");
  o.wifiNetp = p.value("wifi-netp");
  o.wifiError = p.value("wifi-error");
  if (p.isSet("wifi-port") && !ParsePort(p.value("wifi-port"), &o.wifiPort, error)) {
    return std::nullopt;
  }
  if (p.isSet("connect-port") && !ParsePort(p.value("connect-port"), &o.connectPort, error)) {
    return std::nullopt;
  }
  // ParsePort never stores zero, so a zero here means the option is missing. This has to run after
  // the ports are parsed. A missing reply port is not reported here.
  if ((o.transport == TransportKind::Udp || o.transport == TransportKind::TcpServer) &&
      o.listenPort == 0) {
    *error = QStringLiteral("--listen-port is needed for this transport");
    return std::nullopt;
  }
  if (o.transport == TransportKind::TcpClient && o.connectPort == 0) {
    *error = QStringLiteral("--connect-port is needed for tcp-client");
    return std::nullopt;
  }

  if (p.isSet("sun-time")) {
    // In Qt's format the lower-case mm stands for minutes, although the help text writes HH:MM.
    // The hour is in 24-hour form, so "25:00" is refused.
    const QTime t = QTime::fromString(p.value("sun-time"), QStringLiteral("HH:mm"));
    if (!t.isValid()) {
      *error = QStringLiteral("bad time '%1' (want HH:MM)").arg(p.value("sun-time"));
      return std::nullopt;
    }
    o.sunTime = t;
  }
  if (p.isSet("mains-volts")) {
    bool ok = false;
    o.mainsVolts = p.value("mains-volts").toDouble(&ok);
    // Zero and negative voltages are refused along with text that is not a number.
    if (!ok || o.mainsVolts <= 0) {
      *error = QStringLiteral("bad voltage '%1'").arg(p.value("mains-volts"));
      return std::nullopt;
    }
  }
  // Leaving the option out differs from giving "00": unset accepts any E4 trailer, while "00"
  // demands exactly that byte.
  if (p.isSet("unlock-byte")) {
    quint32 b = 0;
    if (!ParseHex(p.value("unlock-byte"), 2, &b)) {
      *error = QStringLiteral("bad unlock byte '%1'").arg(p.value("unlock-byte"));
      return std::nullopt;
    }
    o.device.unlockByte = std::uint8_t(b);
  }

  Faults& f = o.device.faults;
  f.silentModem = p.isSet("silent-modem");
  f.f8AnswerFf00 = p.isSet("f8-ff00");
  f.wrongEchoModem = p.isSet("wrong-echo-modem");
  // The chain stops at the first bad list, so its message is not overwritten by a later one. IDs
  // are not compared with --inverters; one that matches no inverter simply has no effect.
  if (!ParseIdList(p.value("silent"), &f.silent, error) ||
      !ParseIdList(p.value("wrong-echo"), &f.wrongEcho, error) ||
      !ParseIdList(p.value("garbage"), &f.garbage, error)) {
    return std::nullopt;
  }
  // These three options may be repeated, hence values(). For the same ID a later derate or
  // intermittent replaces the earlier one, while shade ranges add up.
  for (const QString& v : p.values("derate"))
    if (!f.panels.AddDerate(v, error)) return std::nullopt;
  for (const QString& v : p.values("shade"))
    if (!f.panels.AddShade(v, error)) return std::nullopt;
  for (const QString& v : p.values("intermittent"))
    if (!f.panels.AddIntermittent(v, error)) return std::nullopt;
  // This must come before --split-first: given both, the explicit count replaces the -1, so
  // "--split --split-first 2" ends with 2.
  if (p.isSet("split")) o.splitFirst = -1;
  if (p.isSet("split-first") && !ParseCount(p.value("split-first"), &o.splitFirst, error)) {
    return std::nullopt;
  }
  if (p.isSet("split-at") && !ParseCount(p.value("split-at"), &o.splitAt, error)) {
    return std::nullopt;
  }
  // The timing and drop settings are accepted with any transport, and a gap may be given without a
  // split option; no combination is checked here.
  if (p.isSet("split-gap-ms") && !ParseCount(p.value("split-gap-ms"), &o.splitGapMs, error)) {
    return std::nullopt;
  }
  if (p.isSet("baud") && !ParseCount(p.value("baud"), &o.baud, error)) {
    return std::nullopt;
  }
  if (p.isSet("delay-ms") && !ParseCount(p.value("delay-ms"), &o.delayMs, error)) {
    return std::nullopt;
  }
  if (p.isSet("drop-after") && !ParseCount(p.value("drop-after"), &o.dropAfter, error)) {
    return std::nullopt;
  }
  return o;
}

}  // namespace zelsim
