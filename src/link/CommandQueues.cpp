/*
 * Keeps three first-in, first-out queues; First names a lower queue only while those above it are
 * empty. The methods here turn QueueId::None away before calling queue(), where it would give
 * index -1.
 */
#include "CommandQueues.h"

namespace qzm {

bool CommandQueues::Enqueue(QueueId q, const Command& command) {
  if (q == QueueId::None || command.isEmpty()) return false;
  auto& d = queue(q);
  if (static_cast<int>(d.size()) >= Capacity(q)) return false;
  d.push_back(command);
  return true;
}

// Returns a copy and leaves the command queued; DropHead removes it.
Command CommandQueues::Head(QueueId q) const {
  if (q == QueueId::None) return {};
  const auto& d = queue(q);
  return d.empty() ? Command() : d.front();
}

void CommandQueues::DropHead(QueueId q) {
  if (q == QueueId::None) return;
  auto& d = queue(q);
  if (!d.empty()) d.pop_front();
}

void CommandQueues::Clear() {
  for (auto& d : q_) d.clear();
}

int CommandQueues::Count(QueueId q) const {
  return q == QueueId::None ? 0 : static_cast<int>(queue(q).size());
}

int CommandQueues::Total() const {
  return static_cast<int>(q_[0].size() + q_[1].size() + q_[2].size());
}

QueueId CommandQueues::First() const {
  for (QueueId q : {QueueId::Manual, QueueId::Poll, QueueId::Patrol})
    if (!queue(q).empty()) return q;
  return QueueId::None;
}

}  // namespace qzm
