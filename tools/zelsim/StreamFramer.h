#pragma once
// Turns the bytes of a stream transport into frames: full frames at once, and a short rest
// after the line has been quiet for a while, so a stray byte is logged and does not shift the
// frames after it.

#include "core/Frame.h"

#include <QObject>
#include <QTimer>

namespace zelsim {

class StreamFramer : public QObject {
  Q_OBJECT
 public:
  StreamFramer(int frameSize, QObject* parent);
  void Feed(const QByteArray& bytes);
  void Reset();

 signals:
  void FrameReceived(const QByteArray& frame);

 private:
  FrameAssembler assembler_;
  QTimer idle_;
};

}  // namespace zelsim
