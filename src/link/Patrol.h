#pragma once
// The patrol: between poll cycles, one status read of the next flagged inverter whenever all
// queues are empty, with the patrolled tile highlighted on the grid.

#include "LinkContext.h"

namespace qzm {

class Executor;

class Patrol {
 public:
  static constexpr int kStepCounter = 500;  // counter + 10 per tick: one step every 50 ticks

  explicit Patrol(LinkContext& ctx) : ctx_(ctx) {}
  void SetExecutor(Executor* e) { executor_ = e; }

  void SetPatrol(bool on);
  // One tick of the patrol timer.
  void Tick();
  // A patrolled status read was answered or has failed: move the highlight to its tile,
  // remember it and advance the position.
  void Patrolled(int slot);
  // Next slot after `from` whose PatrolFlag is set, wrapping to 1; -1 when none is flagged.
  int NextFlagged(int from) const;

 private:
  void repaint(int slot);
  LinkContext& ctx_;
  Executor* executor_ = nullptr;
};

}  // namespace qzm
