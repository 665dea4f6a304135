#pragma once
// The tool bar under the caption bar: the port-status lamp, the task labels with their busy
// animation, the connection state with the time of the last completed cycle (in its place a
// viewer's notice while it cannot read the history), the system menu button, "Generating
// List" and the patrol button. It shows the connection indications the link reports
// (including the connecting panel it is given).

#include "CoalescedRefresh.h"
#include "core/SharedState.h"
#include "core/ui/ConnectionView.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace qzm {

class BusyAnimation;
class ConnectingPanel;
class PortLamp;

class ToolBar : public QWidget, public ConnectionView {
  Q_OBJECT

 public:
  ToolBar(const SharedState& state, ConnectingPanel& connecting, QWidget* parent = nullptr);

  // ConnectionView.
  void SetConnected(bool connected) override;
  void SetReconnecting(bool on) override;
  void SetModemLost(const QDateTime& since) override;
  void SetRecordingBehind(int waiting, const QDateTime& oldest) override;
  void SetHistoryNotice(const QString& notice) override;
  // The task labels follow within kTaskDelayMs, once for all the commands in between.
  void SetTaskStatus(bool busy, const QString& running, const QString& waiting) override;
  static constexpr int kTaskDelayMs = 200;
  void SetPatrolButton(const QString& caption) override;
  void ShowConnectingPanel(bool show) override;

  // Connection state and the last completed cycle, as the link and the recording have them now.
  void ShowLinkState();
  // After a language switch: the words the tool bar shows on its own.
  void IniUILanguage();

  static constexpr QPoint kIdlePlace{15, 15};
  static constexpr QPoint kBusyPlace{40, 7};

  PortLamp* iPortStatus = nullptr;
  QLabel* lblCurTask = nullptr;
  QLabel* lblAllTask = nullptr;
  BusyAnimation* imgDoing = nullptr;
  QLabel* lblLinkState = nullptr;
  QLabel* lblRecording = nullptr;        // shown while the history is behind the polling
  QToolButton* btnSystemMenu = nullptr;  // opens the system menu
  QMenu* SystemPopMenu = nullptr;
  QAction* menuConnect = nullptr;
  QAction* menuDisconnect = nullptr;
  QAction* menuEmailUs = nullptr;
  QAction* menuAbout = nullptr;
  QAction* menuExit = nullptr;
  QPushButton* btnkWhList = nullptr;
  QPushButton* btnSystemPatrol = nullptr;

 private:
  const SharedState& state_;
  ConnectingPanel& connecting_;
  bool connected_ = false;
  bool reconnecting_ = false;
  QDateTime lostSince_;  // the modem has not answered since (null: it answers)
  int recordingWaiting_ = 0;
  QDateTime recordingOldest_;
  void showRecording();
  QString historyNotice_;
  void showTasks();
  struct Tasks {
    bool busy = false;
    QString running, waiting;
  } tasks_;
  CoalescedRefresh* taskRefresh_ = nullptr;
};

}  // namespace qzm
