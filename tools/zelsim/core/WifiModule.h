#pragma once
// The Wi-Fi serial module in front of the modem on the network transports: answers the
// discovery request and the few AT commands the station uses to read the network setting.

#include <QByteArray>
#include <QList>
#include <QString>

namespace zelsim {

class WifiModule {
 public:
  // address: what the discovery answer names; netp: the network setting, e.g. "TCP,Server,9982".
  WifiModule(QString address, QString netp)
      : address_(std::move(address)), netp_(std::move(netp)) {}

  // The whole discovery answer instead of "<address>,<MAC>,HF-A11" (e.g. one without a comma).
  void SetDiscoveryAnswer(const QString& text) { discovery_ = text; }
  // Answer AT+NETP with this text (e.g. "+ERR=-2") instead of the network setting.
  void SetNetpError(const QString& text) { netpError_ = text; }

  // The datagrams sent back for one received datagram (none for unknown text).
  QList<QByteArray> Answer(const QByteArray& datagram);

 private:
  QString address_;
  QString netp_;
  QString discovery_;
  QString netpError_;
  bool commandMode_ = false;
};

}  // namespace zelsim
