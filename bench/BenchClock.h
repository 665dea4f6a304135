#pragma once
// What the cycle benchmarks measure with: the process's CPU time, and an event loop run until
// a condition holds.

#include <QtGlobal>

#include <functional>

namespace qzm {

double CpuSeconds();

// Runs the event loop (sleeping while nothing happens) until done() holds or the time is up.
// done() is checked whenever the loop is about to wait, so the run ends within the event
// that made it true; a figure that must not carry even that marks its time where the
// condition turns true (MarkNs).
bool RunUntil(const std::function<bool()>& done, int timeoutMs);

// Nanoseconds on a monotonic clock common to the whole process, for marking the moment a
// condition turned true and subtracting two marks.
qint64 MarkNs();

}  // namespace qzm
