#pragma once
// The device link as the rest of the station sees it: it owns the transports, the queues, the
// executor, the schedulers, the response handling and the connection lifecycle, and wires the
// four timers to their tick handlers. The window and the app call the functions below; tests
// call the tick handlers directly.

#include "CommandQueues.h"
#include "ConnectionLifecycle.h"
#include "Executor.h"
#include "LinkContext.h"
#include "LinkIo.h"
#include "Maintenance.h"
#include "Patrol.h"
#include "PollScheduler.h"
#include "ResponseHandler.h"

#include <QObject>

#include <memory>

namespace qzm {

class ModuleFinder;
class SerialTransport;
class TcpClientTransport;
class TcpServerTransport;
class Transport;
class UdpTransport;

class DeviceLink : public QObject {
  Q_OBJECT
 public:
  DeviceLink(SharedState& shared, Clock& clock, const Calibration& calibration, const StationUi& ui,
             PlantUpdates& plant, ModuleFinder* finder = nullptr, QObject* parent = nullptr);
  ~DeviceLink() override;

  // Connection.
  void ConnectAndTest() { lifecycle_->ConnectAndTest(); }
  void DisConnect() { lifecycle_->DisConnect(); }
  // The station is ending: nothing more is sent. What was answered stays due for the
  // disconnect's saves, under the boundary of the cycle it belongs to.
  void StopSending() { lifecycle_->StopSending(); }
  bool Connected() const { return ctx_.st.connected(); }
  bool Testing() const { return ctx_.st.phase == LinkPhase::Testing; }
  LinkPhase Phase() const { return ctx_.st.phase; }
  // The modem does not answer any more (or the TCP connection closed): it is asked again.
  bool ModemLost() const { return ctx_.st.phase == LinkPhase::Lost; }
  // The start-up connect has been tried: from now on a failed connect is reported.
  void EndStartUp() { lifecycle_->EndStartUp(); }
  // The operator ended the link himself (cleared by the next connect).
  bool OperatorStopped() const { return lifecycle_->OperatorStopped(); }
  void ForgetOperatorStop() { lifecycle_->ForgetOperatorStop(); }

  // Menu and button actions.
  void MenuConnect() { lifecycle_->MenuConnect(); }
  void MenuDisconnect() { lifecycle_->MenuDisconnect(); }
  bool TogglePatrol() { return lifecycle_->TogglePatrol(); }
  void SetPatrol(bool on) { patrol_->SetPatrol(on); }
  bool PatrolRunning() const { return ctx_.st.patrolRunning; }

  // Commands.
  bool EnqueueCommand(QueueId q, const Command& command) {
    return executor_->EnqueueCommand(q, command);
  }
  void ClearCommandQueues() { executor_->ClearCommandQueues(); }
  bool OperatorBusy() const { return executor_->OperatorBusy(); }
  const CommandQueues& Queues() const { return ctx_.queues; }

  // Debug display and maintenance flags.
  void SetShowCom(bool on) { ctx_.st.showCom = on; }
  bool ShowCom() const { return ctx_.st.showCom; }
  void SetShowText(bool on) { ctx_.st.showText = on; }
  int UnlockByte() const { return ctx_.unlockByte; }
  void SetUnlockByte(int value) { ctx_.unlockByte = value & 0xFF; }

  // The patrol highlight the grid paints.
  bool HighlightOn() const { return ctx_.st.hlOn; }
  int HighlightSlot() const { return ctx_.st.hlSlot; }

  // Tick handlers (the timers call them; tests call them directly).
  void ExecutorTick() { executor_->Tick(); }
  void PatrolTick() { patrol_->Tick(); }
  void TestTick() { lifecycle_->TestTick(); }
  void FiveMinuteTick() { poll_->Tick(); }

  // The identity and service operations of the control and debug panels.
  Maintenance& Service() { return *maintenance_; }

  // For tests and the benchmark.
  LinkContext& Context() { return ctx_; }
  LinkIo& Io() { return *io_; }
  // The request of the executor's command in progress.
  InFlight& CommandFlight() { return executor_->Flight(); }
  // For tests: `transport` stands in for the link's own one of this protocol (it must outlive
  // the link's use of it).
  void UseTransport(int protocol, Transport& transport);

 signals:
  // A poll cycle has ended and its rows are written; `answered` inverters gave their chart data.
  void cycleEnded(const QDateTime& boundary, int answered);
  // The connection's lifecycle moved on.
  void phaseChanged(LinkPhase from, LinkPhase to);
  // A connect the operator asked for failed; `text` says why.
  void connectFailed(ConnectFailure why, const QString& text);

 public:
  ConnectionLifecycle& Lifecycle() { return *lifecycle_; }
  ResponseHandler& Responses() { return *responses_; }

 private:
  void wire(Transport* t);
  LinkContext ctx_;
  std::unique_ptr<SerialTransport> serial_;
  std::unique_ptr<UdpTransport> udp_;
  std::unique_ptr<TcpClientTransport> tcpClient_;
  std::unique_ptr<TcpServerTransport> tcpServer_;
  std::unique_ptr<LinkIo> io_;
  std::unique_ptr<Patrol> patrol_;
  std::unique_ptr<ResponseHandler> responses_;
  std::unique_ptr<Executor> executor_;
  std::unique_ptr<PollScheduler> poll_;
  std::unique_ptr<ConnectionLifecycle> lifecycle_;
  std::unique_ptr<Maintenance> maintenance_;
};

}  // namespace qzm
