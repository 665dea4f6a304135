#include "ModuleDiscovery.h"

#include "core/SharedState.h"

#include <QNetworkDatagram>
#include <QRegularExpression>

namespace qzm {

namespace {

const QByteArray kDiscoveryRequest = "HF-A11ASSISTHREAD";
const QByteArray kCommandMode = "+ok";

}  // namespace

ModuleDiscovery::ModuleDiscovery(ModuleFields& fields, MessageUi& log, const Clock& clock,
                                 const SharedState& shared, DiscoveryEndpoint endpoint)
    : fields_(fields), log_(log), clock_(clock), shared_(shared), endpoint_(std::move(endpoint)) {
  connect(&socket_, &QUdpSocket::readyRead, this, [this] {
    while (socket_.hasPendingDatagrams()) {
      const QNetworkDatagram d = socket_.receiveDatagram();
      const bool searching = Searching();
      if (searching) HandleDatagram(d.data());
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
    ok = broadcast(kDiscoveryRequest);
  }
  if (!ok) {
    searchStart_ = QDateTime();
    log_.ShowBox(shared_.LangText(415), shared_.LangText(432), BoxIcon::Warning);
  }
}

bool ModuleDiscovery::broadcast(const QByteArray& text) {
  return socket_.writeDatagram(text, endpoint_.broadcast, endpoint_.modulePort) == text.size();
}

void ModuleDiscovery::toModule(const QByteArray& text) {
  socket_.writeDatagram(text, QHostAddress(moduleAddress_), endpoint_.modulePort);
}

void ModuleDiscovery::HandleDatagram(const QByteArray& datagram) {
  const QString s = QString::fromLatin1(datagram);  // one character per byte
  const QString upper = s.toUpper();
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
    const QString address = s.section(QLatin1Char(','), 0, 0).trimmed();
    if (address.isEmpty()) return;
    moduleAddress_ = address;
    fields_.SetHostIp(address);
    broadcast(kCommandMode);
  }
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
