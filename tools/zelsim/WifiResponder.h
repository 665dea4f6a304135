#pragma once
// Puts the Wi-Fi module's discovery and AT exchange on a loopback UDP port.

#include "core/WifiModule.h"

#include <QUdpSocket>

namespace zelsim {

class WifiResponder : public QObject {
  Q_OBJECT
 public:
  WifiResponder(quint16 port, WifiModule module, QObject* parent = nullptr);
  bool Open(QString* error);

 private:
  quint16 port_;
  WifiModule module_;
  QUdpSocket socket_;
};

}  // namespace zelsim
