// zelsim: plays a modem and its inverters for the station, on a pty, UDP or TCP.

#include "PtyTransport.h"
#include "Simulator.h"
#include "TcpClientTransport.h"
#include "TcpServerTransport.h"
#include "UdpTransport.h"
#include "WifiResponder.h"
#include "core/InstallationTables.h"
#include "core/SimOptions.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// Global because a signal handler receives no context pointer. The handler writes to end 1, the
// event loop watches end 0.
int signalPipe[2] = {-1, -1};

// A handler may call only async-signal-safe functions; write() is one, quitting the Qt application
// is not. The byte wakes the notifier, which then quits from within the event loop.
void OnSignal(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop normally, so logs are closed and the pty released.
void QuitOnSignals(QCoreApplication& app) {
  // Without the socket pair no handler is installed, so both signals keep their default action and
  // end the process at once.
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* n = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(n, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  // Installed last, so that the socket pair and its notifier exist before a handler can run.
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
}

// Flushes each line, since stdout is block-buffered when it goes to a pipe and a program waiting
// for the line would not see it.
void Say(const QString& line) {
  std::fputs(qPrintable(line + '\n'), stdout);
  std::fflush(stdout);
}

// The module's network setting as the station must read it: its own role, seen from the module.
zelsim::WifiModule WifiModuleFor(const zelsim::SimOptions& o) {
  QString netp;
  switch (o.transport) {
    case zelsim::TransportKind::Udp:
      netp = QStringLiteral("UDP,Server,%1").arg(o.listenPort);
      break;
    case zelsim::TransportKind::TcpClient:
      netp = QStringLiteral("TCP,Client,%1").arg(o.connectPort);
      break;
    default:
      // Serial lands here as well and may have no listen port, so 8899 fills in. For tcp-server
      // the port is nonzero, as ParseSimOptions insists on it.
      netp = QStringLiteral("TCP,Server,%1").arg(o.listenPort ? o.listenPort : 8899);
      break;
  }
  // A setting given on the command line replaces the derived one entirely, port included.
  if (!o.wifiNetp.isEmpty()) netp = o.wifiNetp;
  zelsim::WifiModule module(QStringLiteral("127.0.0.1"), netp);
  module.SetDiscoveryAnswer(o.wifiDiscovery);
  module.SetNetpError(o.wifiError);
  return module;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QuitOnSignals(app);

  QString error;
  const std::optional<zelsim::SimOptions> options =
      zelsim::ParseSimOptions(app.arguments().mid(1), &error);
  if (!options) {
    // Asked for, the help text is an answer, not an error.
    const QStringList args = app.arguments();
    // ParseSimOptions returns nothing for help too, so the arguments decide. The exit status is 0
    // for help, 2 for bad arguments and 1 when a later startup step fails.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
      std::fprintf(stdout, "%s", qPrintable(error));
      return 0;
    }
    std::fprintf(stderr, "zelsim: %s\n", qPrintable(error));
    return 2;
  }
  // Device keeps a reference to the tables, so they are declared before it and destroyed after it.
  const std::unique_ptr<zelsim::CodeTables> tables =
      zelsim::InstallationTables(options->home, &error);
  if (!tables) {
    std::fprintf(stderr, "zelsim: %s\n", qPrintable(error));
    return 1;
  }
  zelsim::Device device(options->device, *tables, zelsim::SunCurve(options->mainsVolts));

  std::unique_ptr<zelsim::Transport> transport;
  // Borrowed from transport, which owns the object; stays null on the network transports.
  zelsim::PtyTransport* pty = nullptr;
  switch (options->transport) {
    case zelsim::TransportKind::Serial:
      transport = std::make_unique<zelsim::PtyTransport>();
      pty = static_cast<zelsim::PtyTransport*>(transport.get());
      break;
    case zelsim::TransportKind::Udp:
      transport = std::make_unique<zelsim::UdpTransport>(options->listenPort, options->replyPort);
      break;
    case zelsim::TransportKind::TcpServer:
      transport = std::make_unique<zelsim::TcpServerTransport>(options->listenPort);
      break;
    case zelsim::TransportKind::TcpClient:
      transport = std::make_unique<zelsim::TcpClientTransport>(options->connectPort);
      break;
  }

  zelsim::Simulator sim(*options, device, *transport);
  // Logs come first: if one cannot be opened, the transport is not opened at all.
  if (!sim.OpenLogs(&error) || !transport->Open(&error)) {
    std::fprintf(stderr, "zelsim: %s\n", qPrintable(error));
    return 1;
  }
  std::unique_ptr<zelsim::WifiResponder> wifi;
  if (options->wifiPort) {
    wifi = std::make_unique<zelsim::WifiResponder>(options->wifiPort, WifiModuleFor(*options));
    if (!wifi->Open(&error)) {
      std::fprintf(stderr, "zelsim: %s\n", qPrintable(error));
      return 1;
    }
  }
  // Printed after everything has been opened, so a program that starts the simulator can wait for
  // READY before it connects, and on serial has read the pty path by then.
  if (pty) Say(QStringLiteral("PTY ") + pty->SlavePath());
  Say(QStringLiteral("READY"));
  return app.exec();
}
