/*
 * Builds the objects of the device link around one shared LinkContext and joins them by callbacks,
 * signals and timers. Bytes from a transport go to LinkIo, and an answer they complete is judged
 * by the Executor, which then sends the next queued command. Lifecycle changes and the end of a
 * poll cycle leave as signals of DeviceLink. The order of construction matters, as the objects are
 * handed references to one another.
 */
#include "DeviceLink.h"

#include "SerialTransport.h"
#include "TcpClientTransport.h"
#include "TcpServerTransport.h"
#include "UdpTransport.h"

namespace qzm {

DeviceLink::DeviceLink(SharedState& shared, Clock& clock, const Calibration& calibration,
                       const StationUi& ui, PlantUpdates& plant, ModuleFinder* finder,
                       QObject* parent)
    : QObject(parent),
      ctx_(shared, clock, calibration, ui, plant),
      serial_(std::make_unique<SerialTransport>()),
      udp_(std::make_unique<UdpTransport>()),
      tcpClient_(std::make_unique<TcpClientTransport>()),
      tcpServer_(std::make_unique<TcpServerTransport>()) {
  io_ = std::make_unique<LinkIo>(ctx_, tcpClient_.get());
  patrol_ = std::make_unique<Patrol>(ctx_);
  responses_ = std::make_unique<ResponseHandler>(ctx_, *patrol_);
  executor_ = std::make_unique<Executor>(ctx_, *io_, *responses_, *patrol_);
  // Patrol and Executor need each other: the Executor takes the patrol as a constructor argument,
  // so the patrol gets its executor only afterwards.
  patrol_->SetExecutor(executor_.get());
  poll_ = std::make_unique<PollScheduler>(ctx_);
  lifecycle_ = std::make_unique<ConnectionLifecycle>(
      ctx_, *io_, *executor_, *patrol_,
      std::array<Transport*, 4>{serial_.get(), udp_.get(), tcpClient_.get(), tcpServer_.get()},
      finder);
  maintenance_ = std::make_unique<Maintenance>(ctx_, *io_, *executor_);

  connect(lifecycle_.get(), &ConnectionLifecycle::phaseChanged, this, &DeviceLink::phaseChanged);
  connect(lifecycle_.get(), &ConnectionLifecycle::connectFailed, this, &DeviceLink::connectFailed);
  // The Executor calls this after a failed command once two requests in a row (kSilentSends)
  // brought no byte back.
  ctx_.modemSilent = [this] { lifecycle_->OnSilence(); };
  // In the Checking phase Executor::Tick passes its ticks on here and sends no queued command, so
  // the modem check runs on the executor's timer.
  ctx_.modemCheckTick = [this] { lifecycle_->TestTick(); };
  ctx_.cycleEnded = [this](const QDateTime& boundary, int answered) {
    emit cycleEnded(boundary, answered);
  };
  // Limits counted in ticks scale with these intervals: 300 test ticks of 10 ms make 3 s.
  ctx_.executorTimer.setInterval(10);
  ctx_.executorTimer.setTimerType(Qt::PreciseTimer);
  ctx_.patrolTimer.setInterval(10);
  ctx_.testTimer.setInterval(10);
  ctx_.fiveMinuteTimer.setInterval(1000);
  connect(&ctx_.executorTimer, &QTimer::timeout, this, [this] { executor_->Tick(); });
  connect(&ctx_.patrolTimer, &QTimer::timeout, this, [this] { patrol_->Tick(); });
  connect(&ctx_.testTimer, &QTimer::timeout, this, [this] { lifecycle_->TestTick(); });
  connect(&ctx_.fiveMinuteTimer, &QTimer::timeout, this, [this] { poll_->Tick(); });

  for (Transport* t : std::initializer_list<Transport*>{serial_.get(), udp_.get(), tcpClient_.get(),
                                                        tcpServer_.get()})
    wire(t);
  connect(tcpServer_.get(), &TcpServerTransport::refused, this, [this](const QString& address) {
    ctx_.ui.log.AddStatusLog(QStringLiteral("Refused a connection from ") + address +
                                 QStringLiteral(": not the modem host ") + ctx_.shared.HostIP,
                             LogColour::Red);
  });
  // Queued: the reconnect reuses the socket, which must first finish reporting its loss.
  connect(
      tcpClient_.get(), &TcpClientTransport::connectionLost, this,
      [this] { lifecycle_->OnConnectionLost(); }, Qt::QueuedConnection);
}

void DeviceLink::wire(Transport* t) {
  connect(t, &Transport::received, this, [this](const QByteArray& bytes) {
    // The bytes must be stored first, as they may complete the answer asked for below. If they
    // arrive while a step is running, the busy flag makes the extra tick return without a second
    // step.
    io_->OnReceived(bytes);
    // An answer is judged at once instead of at the next tick: with one frame on the link,
    // the wait for the tick would add to every command of a cycle.
    if (executor_->Flight().HasAnswer() && ctx_.executorTimer.isActive()) executor_->Tick();
  });
  connect(t, &Transport::discarded, this,
          [this](const QByteArray& bytes) { io_->OnDiscarded(bytes); });
}

void DeviceLink::UseTransport(int protocol, Transport& transport) {
  wire(&transport);
  lifecycle_->SetTransport(protocol, &transport);
}

// The timers stop first, so that no tick reaches an object already destroyed. The remaining
// members go in reverse order of declaration, ctx_ last, as the others refer to it.
DeviceLink::~DeviceLink() {
  ctx_.executorTimer.stop();
  ctx_.patrolTimer.stop();
  ctx_.testTimer.stop();
  ctx_.fiveMinuteTimer.stop();
  ctx_.transport = nullptr;
  maintenance_.reset();
  lifecycle_.reset();
}

}  // namespace qzm
