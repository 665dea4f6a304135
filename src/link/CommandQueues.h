#pragma once
// The three command queues: manual (1, highest priority), poll (2) and patrol (3), each kept
// contiguous from its head; a full queue drops further commands. The manual and patrol queues
// hold 1000 commands; the poll queue holds 2000, room for a status and a chart-data read of
// each of the 999 inverters, so the cycle always reaches the last inverter and its recording.

#include "Command.h"

#include <array>
#include <deque>

namespace qzm {

enum class QueueId { None = 0, Manual = 1, Poll = 2, Patrol = 3 };

class CommandQueues {
 public:
  static constexpr int kCapacity = 1000;
  static constexpr int kPollCapacity = 2000;
  static int Capacity(QueueId q) { return q == QueueId::Poll ? kPollCapacity : kCapacity; }

  // False (and the command is dropped) when the queue is full. An empty command is never
  // stored: an empty slot ends a queue.
  bool Enqueue(QueueId q, const Command& command);
  // Head of the queue, empty when the queue is empty.
  Command Head(QueueId q) const;
  void DropHead(QueueId q);
  void Clear();
  int Count(QueueId q) const;
  int Total() const;
  bool AllEmpty() const { return Total() == 0; }
  // Highest non-empty queue, None when all are empty.
  QueueId First() const;
  const std::deque<Command>& Entries(QueueId q) const { return queue(q); }

 private:
  std::deque<Command>& queue(QueueId q) { return q_[static_cast<int>(q) - 1]; }
  const std::deque<Command>& queue(QueueId q) const { return q_[static_cast<int>(q) - 1]; }
  std::array<std::deque<Command>, 3> q_;
};

}  // namespace qzm
