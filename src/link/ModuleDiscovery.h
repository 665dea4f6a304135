#pragma once
// The Wi-Fi module search: the module's discovery broadcast on UDP port 48899, its answer,
// command mode and the AT exchange that reads its network setting into the settings page's
// host fields. Answers count only while a search runs (from its start for kAcceptMs), so no
// stray datagram can rewrite the host address later. The socket stays open once opened.
// A search follows one module, the first whose answer is an address the station may talk to
// (an IPv4 address that is not the "any" or the broadcast address; one of this computer's own
// is fine: a simulator or a relay here); its exchange takes answers from it alone, and other
// modules that answer are named in the log for the installer to choose. Our own requests
// coming back are never answers: they are told apart by what they say, not by who sent them.
// How the search goes (searching, found, several, none within kAcceptMs, could not start) is
// told as an outcome for the installer who started it.

#include "ModuleFinder.h"
#include "core/Clock.h"
#include "core/ui/MessageUi.h"
#include "core/ui/ModuleFields.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

namespace qzm {

struct ModuleAnswer;
struct SystemSettings;

// How a search went so far: told at its start, at each module found and at its end.
struct ModuleSearchOutcome {
  enum class State { Searching, Found, NoneInTime, CouldNotStart };
  State state = State::Searching;
  QString taken;       // Found: the module followed, whose setting is read
  QStringList others;  // Found: further modules that answered
  int ignored = 0;     // answers that were no module's address, or came from another module
  bool ended = false;  // the search takes no more answers
};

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
  // How often a running search looks at the clock for its end (tests drive the clock).
  int endCheckMs = 250;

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
  // How the search goes, for the installer: at its start, each module found and its end.
  void outcomeChanged(const ModuleSearchOutcome& outcome);

 private:
  bool broadcast(const QByteArray& text);
  void toModule(const QByteArray& text);
  void networkSetting(const ModuleAnswer& setting);
  // A module's address answered the search.
  void discoveryAnswer(const QString& address);
  // The end of the answers' time: the outcome is told once more, as final.
  void endSearch();
  void tell(ModuleSearchOutcome::State state);

  ModuleFields& fields_;
  MessageUi& log_;
  const Clock& clock_;
  const SystemSettings& settings_;
  DiscoveryEndpoint endpoint_;
  QUdpSocket socket_;
  QString moduleAddress_;
  QStringList othersFound_;    // further modules that answered this search
  int ignored_ = 0;            // answers of this search that were not used
  bool settingAsked_ = false;  // AT+NETP went to the module followed: once per search
  QDateTime searchStart_;
  QTimer endCheck_;
};

}  // namespace qzm
