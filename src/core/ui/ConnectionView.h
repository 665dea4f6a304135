#pragma once
// The connection indicators: lamp, task labels, patrol button and the connecting panel.

#include <QDateTime>
#include <QString>

namespace qzm {

class ConnectionView {
 public:
  virtual ~ConnectionView() = default;

  // Lamp colour and the other connection indications follow this.
  virtual void SetConnected(bool connected) = 0;
  // Task labels: busy moves the running-task label to its busy place and runs the animation.
  virtual void SetTaskStatus(bool busy, const QString& running, const QString& waiting) = 0;
  virtual void SetPatrolButton(const QString& caption) = 0;
  virtual void ShowConnectingPanel(bool show) = 0;
  // The link is being made again (lost, or a connection is retried): not online.
  virtual void SetReconnecting(bool /*on*/) {}
  // The modem stopped answering at `since` (null: it answers, or there is no link).
  virtual void SetModemLost(const QDateTime& /*since*/) {}
  // The history is behind the polling by `waiting` cycles, the oldest stamped `oldest`;
  // 0: it keeps up.
  virtual void SetRecordingBehind(int /*waiting*/, const QDateTime& /*oldest*/) {}
  // A viewer: the history cannot be read; the notice says since when and of when the figures
  // shown are, in place of the link state. Empty: it can be read again.
  virtual void SetHistoryNotice(const QString& /*notice*/) {}
};

}  // namespace qzm
