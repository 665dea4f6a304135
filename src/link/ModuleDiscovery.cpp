#include "ModuleDiscovery.h"

#include "core/SystemSettings.h"
#include "core/TextTable.h"
#include "core/Texts.h"

#include <QNetworkDatagram>
#include <QRegularExpression>

#include <utility>

namespace qzm {

namespace {

const QByteArray kDiscoveryRequest = "HF-A11ASSISTHREAD";
const QByteArray kCommandMode = "+ok";

// What the station itself sends to a module (and so hears again when its broadcast comes
// back, or another station on the network searches): a request, never an answer. The "+ok"
// the station broadcasts reads like the module's own, so it is taken once per search.
bool IsRequest(const QByteArray& datagram) {
  return datagram == kDiscoveryRequest || datagram.toUpper().startsWith("AT+");
}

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
      if (IsRequest(d.data())) continue;
      const bool searching = Searching();
      if (searching) HandleDatagram(d.data(), d.senderAddress());
      emit received(d.data(), searching);
    }
  });
  connect(&endCheck_, &QTimer::timeout, this, [this] {
    if (!Searching()) endSearch();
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
    ignored_ = 0;
    settingAsked_ = false;
    ok = broadcast(kDiscoveryRequest);
  }
  if (!ok) {
    searchStart_ = QDateTime();
    endCheck_.stop();
    tell(ModuleSearchOutcome::State::CouldNotStart);
    emit searchFailed();
    return;
  }
  endCheck_.start(endCheckMs);
  tell(ModuleSearchOutcome::State::Searching);
}

void ModuleDiscovery::endSearch() {
  endCheck_.stop();
  searchStart_ = QDateTime();
  tell(moduleAddress_.isEmpty() ? ModuleSearchOutcome::State::NoneInTime
                                : ModuleSearchOutcome::State::Found);
}

void ModuleDiscovery::tell(ModuleSearchOutcome::State state) {
  ModuleSearchOutcome o;
  o.state = state;
  o.taken = moduleAddress_;
  o.others = othersFound_;
  o.ignored = ignored_;
  o.ended = state != ModuleSearchOutcome::State::Searching && !Searching();
  emit outcomeChanged(o);
}

bool ModuleDiscovery::broadcast(const QByteArray& text) {
  return socket_.writeDatagram(text, endpoint_.broadcast, endpoint_.modulePort) == text.size();
}

void ModuleDiscovery::toModule(const QByteArray& text) {
  if (moduleAddress_.isEmpty()) return;
  socket_.writeDatagram(text, QHostAddress(moduleAddress_), endpoint_.modulePort);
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
  if (exchange && (!followed || moduleAddress_.isEmpty())) {
    // A bare "+ok" may be our own broadcast back: not counted as a module's answer.
    if (datagram != kCommandMode) ++ignored_;
    return;
  }
  if (s.trimmed().toUpper() == QStringLiteral("+ERR=-2")) {
    fields_.SetHostIp(QString());
    fields_.SetHostPort(QString());
  } else if (datagram == kDiscoveryRequest) {
    // Our own broadcast coming back.
  } else if (datagram == kCommandMode) {
    // The module's confirmation, or our own broadcast back from a module on this computer.
    if (std::exchange(settingAsked_, true)) return;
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
  // Only an address the station may talk to: never the "any" or the broadcast address. One of
  // this computer's own is a module here (a simulator, a relay): our own request coming back
  // never gets this far.
  const QHostAddress address(text);
  static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
  if (!dotted.match(text).hasMatch() || address.protocol() != QAbstractSocket::IPv4Protocol ||
      address == QHostAddress(QHostAddress::AnyIPv4) ||
      address == QHostAddress(QHostAddress::Broadcast)) {
    ++ignored_;
    return;
  }
  if (moduleAddress_.isEmpty()) {
    moduleAddress_ = text;
    fields_.SetHostIp(text);
    broadcast(kCommandMode);
    tell(ModuleSearchOutcome::State::Found);
    return;
  }
  if (text == moduleAddress_ || othersFound_.contains(text)) return;
  othersFound_ << text;
  tell(ModuleSearchOutcome::State::Found);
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
