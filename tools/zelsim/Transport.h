#pragma once
// One way of reaching the station. A transport hands complete request frames up and writes
// answer bytes down; the device logic never sees which one is in use.

#include <QByteArray>
#include <QObject>
#include <QString>

namespace zelsim {

class Transport : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual bool Open(QString* error) = 0;
  virtual void Write(const QByteArray& bytes) = 0;
  // Close the current connection (connected transports only); the transport stays open for
  // the next one.
  virtual void Drop() {}

 signals:
  void FrameReceived(const QByteArray& frame);
};

}  // namespace zelsim
