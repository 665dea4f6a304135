#pragma once
// The five-minute poll: at every five-minute boundary within the operating hours a status read
// (unless the patrol runs) and a chart-data read for every inverter, in list order. One cycle
// runs at a time; a boundary that comes while one runs is polled right after it (only the
// newest such boundary, the others are logged as missed). (The day, month and year totals
// restart in the station, which follows the date whether or not the link is up.)

#include "LinkContext.h"

#include <QDate>

namespace qzm {

class PollScheduler {
 public:
  explicit PollScheduler(LinkContext& ctx) : ctx_(ctx) {}
  // One tick of the five-minute timer (every second).
  void Tick();

 private:
  void StartCycle(const QDateTime& boundary);
  void missed(const QDateTime& boundary);
  LinkContext& ctx_;
};

}  // namespace qzm
