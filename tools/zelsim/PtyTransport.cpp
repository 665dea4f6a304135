/*
 * Opens a pseudo-terminal pair and keeps both ends open until destruction. Bytes arriving on the
 * master wake a socket notifier, which drains them into the framer, and the framer's frames are
 * re-emitted as this transport's own signal. Answers go the other way, written straight to the
 * master.
 */
#include "PtyTransport.h"

#include "core/Frame.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zelsim {

PtyTransport::PtyTransport(QObject* parent) : Transport(parent), framer_(kRequestSize, this) {
  connect(&framer_, &StreamFramer::FrameReceived, this, &Transport::FrameReceived);
}

PtyTransport::~PtyTransport() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

bool PtyTransport::Open(QString* error) {
  // Reads errno, so it must run directly after the failing call; descriptors opened by then are
  // left to the destructor.
  auto fail = [error](const char* what) {
    *error =
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
    return false;
  };
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) return fail("posix_openpt");
  if (grantpt(master_) != 0) return fail("grantpt");
  if (unlockpt(master_) != 0) return fail("unlockpt");
  const char* name = ptsname(master_);
  if (!name) return fail("ptsname");
  slavePath_ = QString::fromLocal8Bit(name);

  // Holding the slave open keeps the master readable while the station closes and reopens
  // its port; raw mode stops the line discipline from echoing or translating bytes.
  slave_ = ::open(name, O_RDWR | O_NOCTTY);
  if (slave_ < 0) return fail("open slave");
  termios t{};
  if (tcgetattr(slave_, &t) != 0) return fail("tcgetattr");
  cfmakeraw(&t);
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  if (tcsetattr(slave_, TCSANOW, &t) != 0) return fail("tcsetattr");

  // ReadAvailable depends on this: on a blocking descriptor its last read would stall the event
  // loop instead of ending with EAGAIN.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &PtyTransport::ReadAvailable);
  return true;
}

void PtyTransport::ReadAvailable() {
  char buf[512];
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    framer_.Feed(QByteArray(buf, int(n)));
  }
}

void PtyTransport::Write(const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(master_, p, size_t(left));
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return;
    }
    // The kernel may take only part: if 12 of 20 bytes go out, p advances by 12 and 8 remain.
    p += n;
    left -= n;
  }
}

}  // namespace zelsim
