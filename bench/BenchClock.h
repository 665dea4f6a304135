#pragma once
// What the cycle benchmarks measure with: the process's CPU time, and an event loop run until
// a condition holds.

#include <functional>

namespace qzm {

double CpuSeconds();

// Runs the event loop (sleeping while nothing happens) until done() holds or the time is up.
bool RunUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace qzm
