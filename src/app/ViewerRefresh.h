#pragma once
// The viewer's refresh: every few seconds it looks at the newest cycle the station has
// recorded on the server and, when there is a new one, lets the window read everything again.
// Between the station's cycles it costs one small read per look.
//
// While the history cannot be read (the server is down or restarting, the network is away)
// the tool bar says so, with since when and the time of the figures still shown, and the
// status log has one red line for the outage; the looks go on, each attaching afresh. The
// first look that reads again reads everything again and the notice goes.

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

#include "storage/RecordedCycleWatch.h"

namespace qzm {

class ConnectionView;
class MessageUi;

class ViewerRefresh : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 10000;

  // `refresh` reads everything again and says whether it could. The window has just read the
  // history when this is made: its figures are taken to be of now.
  ViewerRefresh(SharedState& state, Clock& clock, TDM& dm, MessageUi& log, ConnectionView& view,
                std::function<bool()> refresh);
  // The first look at once (it takes note of the cycle the window has just read), then one
  // every kPollMs.
  void Start() {
    Poll();
    timer_.start();
  }
  // One look, as the timer takes it.
  void Poll();

  // Since when the history cannot be read; invalid while it can.
  QDateTime UnreadableSince() const { return unreadableSince_; }
  // The time the figures shown are of: the newest cycle read, or when they were read.
  QDateTime FiguresOf() const;

 private:
  void readable();
  void unreadable(const QString& reason);
  // A time of the notice: the clock time, with the day when it is not today.
  QString when(const QDateTime& t) const;

  SharedState& state_;
  Clock& clock_;
  TDM& dm_;
  MessageUi& log_;
  ConnectionView& view_;
  RecordedCycleWatch watch_;
  std::function<bool()> refresh_;
  QTimer timer_;
  QDateTime unreadableSince_;
  QDateTime shownCycle_;  // the newest recorded cycle of the figures shown
  QDateTime shownRead_;   // when they were read
};

}  // namespace qzm
