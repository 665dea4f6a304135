#include "ModuleDiscovery.h"

#include "ModuleAnswer.h"
#include "core/SystemSettings.h"
#include "core/TextTable.h"
#include "core/Texts.h"

#include <QNetworkDatagram>

#include <utility>

namespace qzm {

namespace {

// What the station itself sends to a module (and so hears again when its broadcast comes
// back, or another station on the network searches): a request, never an answer. The "+ok"
// the station broadcasts reads like the module's own, so it is taken once per search.
bool IsRequest(const QByteArray& datagram) {
  return datagram == kModuleDiscoveryRequest || datagram.toUpper().startsWith("AT+");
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

// Both ends count: an answer 10000 ms after the start is taken, one at 10001 ms is not. A clock
// set back to before the start also ends the search.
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
    ok = broadcast(kModuleDiscoveryRequest);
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
  using Kind = ModuleAnswer::Kind;
  const ModuleAnswer answer = ReadModuleAnswer(datagram);
  // Once a module is followed, only it takes part in the exchange; a discovery answer of
  // another module is still heard (and named).
  const bool followed =
      moduleAddress_.isEmpty() ||
      sender.isEqual(QHostAddress(moduleAddress_), QHostAddress::ConvertV4MappedToIPv4);
  if (answer.Exchange() && (!followed || moduleAddress_.isEmpty())) {
    // A bare "+ok" may be our own broadcast back: not counted as a module's answer.
    if (answer.kind != Kind::CommandMode) ++ignored_;
    return;
  }
  switch (answer.kind) {
    case Kind::SettingRefused:
      fields_.SetHostIp(QString());
      fields_.SetHostPort(QString());
      break;
    case Kind::OwnRequest:  // our own broadcast coming back
    case Kind::OtherReply:  // other module answers carry nothing the station uses
      break;
    case Kind::CommandMode:
      // The module's confirmation, or our own broadcast back from a module on this computer.
      if (std::exchange(settingAsked_, true)) return;
      toModule("AT+W");
      toModule("AT+NETP\r");
      break;
    case Kind::Setting:
      networkSetting(answer);
      toModule("AT+Q\r");
      break;
    case Kind::NoAddress:
      ++ignored_;
      break;
    case Kind::Address:
      discoveryAnswer(answer.address);
      break;
  }
}

void ModuleDiscovery::discoveryAnswer(const QString& text) {
  // Our own request coming back never gets this far.
  if (moduleAddress_.isEmpty()) {
    moduleAddress_ = text;
    fields_.SetHostIp(text);
    broadcast(kModuleCommandMode);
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

void ModuleDiscovery::networkSetting(const ModuleAnswer& setting) {
  if (!setting.port.isEmpty()) fields_.SetHostPort(setting.port);
  if (setting.mode == ModuleAnswer::Mode::Udp) {
    fields_.SelectUdp();
    fields_.SetLocalHostPort(fields_.HostPort());
  } else if (setting.mode == ModuleAnswer::Mode::TcpClient) {
    fields_.SelectTcpClient();
  }
  emit settingRead();
}

void ModuleDiscovery::ClearHostFields() {
  fields_.SetHostIp(QString());
  fields_.SetHostPort(QString());
  fields_.SetLocalHostPort(QString());
}

// The first answer fills in only the IP; the port follows with the network setting, so both are
// needed. *hostIp is written even when the result is false.
bool ModuleDiscovery::FoundModule(QString* hostIp) {
  *hostIp = fields_.HostIp().trimmed();
  return !hostIp->isEmpty() && !fields_.HostPort().trimmed().isEmpty();
}

void ModuleDiscovery::RestoreHostFields(const QString& hostIp, int hostPort) {
  fields_.SetHostIp(hostIp);
  fields_.SetHostPort(hostPort > 0 ? QString::number(hostPort) : QString());
}

}  // namespace qzm
