#pragma once
// What one datagram on the module-search port says, read on its own. ModuleDiscovery decides
// what becomes of it: whether a search runs, whether it comes from the module followed.

#include <QByteArray>
#include <QString>

namespace qzm {

struct ModuleAnswer {
  enum class Kind {
    OwnRequest,      // our discovery request coming back
    Address,         // a discovery answer: the module's address first, then other fields
    NoAddress,       // a discovery answer whose first field is no address we may talk to
    CommandMode,     // "+ok": the module is in command mode
    Setting,         // "+ok=<protocol>,<role>,<port>...": its network setting
    SettingRefused,  // "+ERR=-2": it has no network setting to tell
    OtherReply,      // any other "+ok..." or "+ERR...": nothing the station uses
  };
  // How the module's setting has the station talk to it.
  enum class Mode { Unchanged, Udp, TcpClient };

  Kind kind = Kind::NoAddress;
  QString address;  // Address: the dotted IPv4 text as the module sent it
  QString port;     // Setting: the port field when it is a port number; empty otherwise
  Mode mode = Mode::Unchanged;

  // Part of the command-mode exchange with the module followed, not a discovery answer.
  bool Exchange() const {
    return kind == Kind::CommandMode || kind == Kind::Setting || kind == Kind::SettingRefused ||
           kind == Kind::OtherReply;
  }
};

inline const QByteArray kModuleDiscoveryRequest = "HF-A11ASSISTHREAD";
inline const QByteArray kModuleCommandMode = "+ok";

ModuleAnswer ReadModuleAnswer(const QByteArray& datagram);

}  // namespace qzm
