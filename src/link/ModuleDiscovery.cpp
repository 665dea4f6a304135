#include "ModuleDiscovery.h"

#include "HostAddress.h"
#include "core/SystemSettings.h"
#include "core/TextTable.h"
#include "core/Texts.h"

#include <QNetworkDatagram>
#include <QRegularExpression>

namespace qzm {

namespace {

const QByteArray kDiscoveryRequest = "HF-A11ASSISTHREAD";
const QByteArray kCommandMode = "+ok";

}  // namespace

ModuleDiscovery::ModuleDiscovery(ModuleFields& fields, MessageUi& log, const Clock& clock,
                                 const SystemSettings& settings, DiscoveryEndpoint endpoint)
    : fields_(fields),
      log_(log),
      clock_(clock),
      settings_(settings),
      endpoint_(std::move(endpoint)) {
  connect(&socket_, &QUdpSocket::readyRead, this, [this] {
    while (socket_.hasPendingDatagrams()) {
      const QNetworkDatagram d = socket_.receiveDatagram();
      if (fromOurselves(d.senderAddress(), quint16(d.senderPort()))) continue;
      const bool searching = Searching();
      if (searching) HandleDatagram(d.data(), d.senderAddress());
      emit received(d.data(), searching);
    }
  });
}

bool ModuleDiscovery::Searching() const {
  return searchStart_.isValid() && clock_.now() >= searchStart_ &&
         searchStart_.msecsTo(clock_.now()) <= kAcceptMs;
}

void ModuleDiscovery::Search() {
  bool ok = socket_.state() == QAbstractSocket::BoundState ||
            socket_.bind(QHostAddress::AnyIPv4, endpoint_.localPort, QUdpSocket::DontShareAddress);
  if (ok) {
    searchStart_ = clock_.now();
    moduleAddress_.clear();
    othersFound_.clear();
    ok = broadcast(kDiscoveryRequest);
  }
  if (!ok) {
    searchStart_ = QDateTime();
    emit searchFailed();
  }
}

bool ModuleDiscovery::broadcast(const QByteArray& text) {
  return socket_.writeDatagram(text, endpoint_.broadcast, endpoint_.modulePort) == text.size();
}

void ModuleDiscovery::toModule(const QByteArray& text) {
  if (moduleAddress_.isEmpty()) return;
  socket_.writeDatagram(text, QHostAddress(moduleAddress_), endpoint_.modulePort);
}

bool ModuleDiscovery::fromOurselves(const QHostAddress& sender, quint16 port) const {
  return port == socket_.localPort() && IsOwnAddress(sender);
}

void ModuleDiscovery::HandleDatagram(const QByteArray& datagram, const QHostAddress& sender) {
  const QString s = QString::fromLatin1(datagram);  // one character per byte
  const QString upper = s.toUpper();
  // Once a module is followed, only it takes part in the exchange; a discovery answer of
  // another module is still heard (and named).
  const bool followed =
      moduleAddress_.isEmpty() ||
      sender.isEqual(QHostAddress(moduleAddress_), QHostAddress::ConvertV4MappedToIPv4);
  const bool exchange = s.trimmed().toUpper() == QStringLiteral("+ERR=-2") ||
                        datagram == kCommandMode || upper.left(3) == QStringLiteral("+OK") ||
                        upper.left(4) == QStringLiteral("+ERR");
  if (exchange && (!followed || moduleAddress_.isEmpty())) return;
  if (s.trimmed().toUpper() == QStringLiteral("+ERR=-2")) {
    fields_.SetHostIp(QString());
    fields_.SetHostPort(QString());
  } else if (datagram == kDiscoveryRequest) {
    // Our own broadcast coming back.
  } else if (datagram == kCommandMode) {
    toModule("AT+W");
    toModule("AT+NETP\r");
  } else if (upper.left(4) == QStringLiteral("+OK=")) {
    networkSetting(s.mid(4));
    toModule("AT+Q\r");
  } else if (upper.left(3) == QStringLiteral("+OK") || upper.left(4) == QStringLiteral("+ERR")) {
    // Other module answers carry nothing the station uses.
  } else {
    discoveryAnswer(s);
  }
}

void ModuleDiscovery::discoveryAnswer(const QString& answer) {
  const QString text = answer.section(QLatin1Char(','), 0, 0).trimmed();
  // Only an address the station may talk to: never the "any" or the broadcast address, and
  // never one that leads back to this socket.
  const QHostAddress address(text);
  static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
  if (!dotted.match(text).hasMatch() || address.protocol() != QAbstractSocket::IPv4Protocol ||
      address == QHostAddress(QHostAddress::AnyIPv4) ||
      address == QHostAddress(QHostAddress::Broadcast) ||
      (endpoint_.modulePort == socket_.localPort() && IsOwnAddress(address)))
    return;
  if (moduleAddress_.isEmpty()) {
    moduleAddress_ = text;
    fields_.SetHostIp(text);
    broadcast(kCommandMode);
    return;
  }
  if (text == moduleAddress_ || othersFound_.contains(text)) return;
  othersFound_ << text;
  log_.AddStatusLog(
      TextTable::fill(LangText(settings_, Txt::SeveralModules),
                      {{QStringLiteral("a%"), moduleAddress_},
                       {QStringLiteral("o%"), othersFound_.join(QStringLiteral(", "))}}),
      LogColour::Normal);
}

void ModuleDiscovery::networkSetting(const QString& text) {
  // Field 0 protocol, field 1 role, field 2 port; commas and blanks separate fields.
  static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
  const QStringList f = text.split(separators, Qt::SkipEmptyParts);
  const QString protocol = f.value(0).toUpper(), role = f.value(1).toUpper();
  bool numeric = false;
  f.value(2).toUInt(&numeric);
  if (numeric) fields_.SetHostPort(f.value(2));
  if (protocol == QStringLiteral("UDP")) {
    fields_.SelectUdp();
    fields_.SetLocalHostPort(fields_.HostPort());
  } else if (protocol == QStringLiteral("TCP") && role == QStringLiteral("SERVER")) {
    fields_.SelectTcpClient();
  }
  emit settingRead();
}

void ModuleDiscovery::ClearHostFields() {
  fields_.SetHostIp(QString());
  fields_.SetHostPort(QString());
  fields_.SetLocalHostPort(QString());
}

bool ModuleDiscovery::FoundModule(QString* hostIp) {
  *hostIp = fields_.HostIp().trimmed();
  return !hostIp->isEmpty() && !fields_.HostPort().trimmed().isEmpty();
}

void ModuleDiscovery::RestoreHostFields(const QString& hostIp, int hostPort) {
  fields_.SetHostIp(hostIp);
  fields_.SetHostPort(hostPort > 0 ? QString::number(hostPort) : QString());
}

}  // namespace qzm
