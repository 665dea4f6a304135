#pragma once
// Wires a transport to the device: logs every received frame, asks the device for the answer
// and writes it with the configured delay and split, and drops the connection on request.

#include "Transport.h"
#include "core/Device.h"
#include "core/SimOptions.h"

#include <QFile>
#include <QObject>
#include <QQueue>

#include <functional>

namespace zelsim {

class Simulator : public QObject {
  Q_OBJECT
 public:
  Simulator(const SimOptions& options, Device& device, Transport& transport,
            QObject* parent = nullptr);
  bool OpenLogs(QString* error);

 private:
  struct Job {
    QByteArray bytes;  // empty: nothing to write
    std::function<void()> after;
  };
  void OnFrame(const QByteArray& frame);
  double MinuteOfDay() const;
  void Enqueue(Job job);
  void WriteNext();
  static void Line(QFile& file, const QString& text);

  const SimOptions& o_;
  Device& device_;
  Transport& transport_;
  QFile frameLog_;
  QFile valuesLog_;
  QQueue<Job> jobs_;
  bool writing_ = false;
  int framesReceived_ = 0;
  int answersWritten_ = 0;
  bool dropped_ = false;
};

}  // namespace zelsim
