#pragma once
// The serial ports of the computer, re-read every 5 seconds: ports that appeared are reported
// to be appended to the settings page's list, ports that disappeared to be removed from it.

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace qzm {

class SerialPortList : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRefreshMs = 5000;
  explicit SerialPortList(QObject* parent = nullptr);

  void Start() { timer_.start(); }
  void Stop() { timer_.stop(); }
  // Reads the ports now, sorted by name, and reports the differences to the last reading.
  void ListSerialPorts();
  const QStringList& Ports() const { return ports_; }

 signals:
  void portAppeared(const QString& name);
  void portDisappeared(const QString& name);

 private:
  QTimer timer_;
  QStringList ports_;
};

}  // namespace qzm
