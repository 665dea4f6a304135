#pragma once
// The serial line: a pseudo-terminal pair whose slave side the station opens as its port.

#include "StreamFramer.h"
#include "Transport.h"

#include <QSocketNotifier>

namespace zelsim {

class PtyTransport : public Transport {
  Q_OBJECT
 public:
  explicit PtyTransport(QObject* parent = nullptr);
  ~PtyTransport() override;
  bool Open(QString* error) override;
  void Write(const QByteArray& bytes) override;
  QString SlavePath() const { return slavePath_; }

 private:
  void ReadAvailable();

  int master_ = -1;
  int slave_ = -1;
  QString slavePath_;
  QSocketNotifier* notifier_ = nullptr;
  StreamFramer framer_;
};

}  // namespace zelsim
