#pragma once
// The Wi-Fi module search: the module's discovery broadcast on UDP port 48899, its answer,
// command mode and the AT exchange that reads its network setting into the settings page's
// host fields. Answers count only while a search runs (from its start for kAcceptMs), so no
// stray datagram can rewrite the host address later. The socket stays open once opened.
// A search follows one module, the first whose answer is an address the station may talk to
// (an IPv4 address that is not the "any" address and does not lead back to this socket); its
// exchange takes answers from it alone, and other modules that answer are named in the log
// for the installer to choose. Our own datagrams coming back are never answers.

#include "ModuleFinder.h"
#include "core/Clock.h"
#include "core/ui/MessageUi.h"
#include "core/ui/ModuleFields.h"

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace qzm {

struct SystemSettings;

struct DiscoveryEndpoint {
  // Where the requests are broadcast: key "DiscoveryAddress" of the [Link] section of
  // "qzmsys.cfg"; tests use a loopback address.
  QHostAddress broadcast{QStringLiteral("255.255.255.255")};
  quint16 localPort = 48899;   // the station's socket
  quint16 modulePort = 48899;  // the module's
};

class ModuleDiscovery : public QObject, public ModuleFinder {
  Q_OBJECT
 public:
  static constexpr qint64 kAcceptMs = 10000;

  ModuleDiscovery(ModuleFields& fields, MessageUi& log, const Clock& clock,
                  const SystemSettings& settings, DiscoveryEndpoint endpoint = {});

  // The search button: opens the socket when needed and broadcasts the discovery request
  // (searchFailed when it cannot).
  void Search();
  // The rules for one received datagram from `sender` (the socket calls it while a search
  // runs).
  void HandleDatagram(const QByteArray& datagram, const QHostAddress& sender);
  bool Searching() const;
  QString ModuleAddress() const { return moduleAddress_; }

  // ModuleFinder: the reconnect procedure's search.
  void ClearHostFields() override;
  void StartModuleSearch() override { Search(); }
  bool FoundModule(QString* hostIp) override;
  void SaveSettings() override { fields_.SaveSettings(); }
  void RestoreHostFields(const QString& hostIp, int hostPort) override;

 signals:
  // A datagram arrived; handled is false when it came outside a search and was ignored.
  void received(const QByteArray& datagram, bool handled);
  // The module's network setting has been read into the host fields.
  void settingRead();
  // A search could not begin: the socket could not be opened or the request not broadcast.
  void searchFailed();

 private:
  bool broadcast(const QByteArray& text);
  void toModule(const QByteArray& text);
  void networkSetting(const QString& fields);
  void discoveryAnswer(const QString& answer);
  // A datagram our own socket sent (a broadcast that came back).
  bool fromOurselves(const QHostAddress& sender, quint16 port) const;

  ModuleFields& fields_;
  MessageUi& log_;
  const Clock& clock_;
  const SystemSettings& settings_;
  DiscoveryEndpoint endpoint_;
  QUdpSocket socket_;
  QString moduleAddress_;
  QStringList othersFound_;  // further modules that answered this search
  QDateTime searchStart_;
};

}  // namespace qzm
