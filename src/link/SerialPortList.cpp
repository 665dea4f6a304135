/*
 * Compares each reading of the system's ports with the previous one and signals the differences,
 * disappearances first.
 */
#include "SerialPortList.h"

#include <QSerialPortInfo>

namespace qzm {

SerialPortList::SerialPortList(QObject* parent) : QObject(parent) {
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, &SerialPortList::ListSerialPorts);
}

void SerialPortList::ListSerialPorts() {
  QStringList now;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) now << info.portName();
  now.sort();
  for (const QString& old : std::as_const(ports_))
    if (!now.contains(old)) emit portDisappeared(old);
  for (const QString& name : std::as_const(now))
    if (!ports_.contains(name)) emit portAppeared(name);
  // Replaced after both loops, so slots called directly still see the previous list in Ports().
  ports_ = now;
}

}  // namespace qzm
