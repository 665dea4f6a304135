#pragma once
// Turns SIGINT and SIGTERM into a call in the event loop, so the station ends with its
// exit saves instead of being cut off. Does nothing where the platform has no such signals.

#include <functional>

namespace qzm {

void OnExitSignal(std::function<void()> handler);

}  // namespace qzm
