/*
 * Cuts a byte stream into frames, emitting full ones from Feed and a leftover from the idle timer.
 */
#include "StreamFramer.h"

namespace zelsim {

namespace {
constexpr int kIdleFlushMs = 300;
}

StreamFramer::StreamFramer(int frameSize, QObject* parent)
    : QObject(parent), assembler_(frameSize) {
  idle_.setSingleShot(true);
  idle_.setInterval(kIdleFlushMs);
  connect(&idle_, &QTimer::timeout, this, [this] {
    const QByteArray rest = assembler_.TakePending();
    if (!rest.isEmpty()) emit FrameReceived(rest);
  });
}

void StreamFramer::Feed(const QByteArray& bytes) {
  for (const QByteArray& frame : assembler_.Feed(bytes)) emit FrameReceived(frame);
  if (assembler_.HasPending()) {
    // Each new chunk restarts the 300 ms, so a partial frame is flushed only after silence.
    idle_.start();
  } else {
    idle_.stop();
  }
}

void StreamFramer::Reset() {
  assembler_.TakePending();
  idle_.stop();
}

}  // namespace zelsim
