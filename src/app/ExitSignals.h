#pragma once
// Turns SIGINT and SIGTERM into a call in the event loop, so the station ends with its
// exit saves instead of being cut off. Does nothing where the platform has no such signals.

#include <functional>

namespace qzm {

// Holds SIGINT and SIGTERM back from here on, in this thread and every thread it starts, until
// OnExitSignal takes them over (or ReleaseExitSignals). Called first thing in main: the database
// engine puts its own handlers in on its first use, and a request to end that reached them
// would cut its connections and fail the start instead of ending the station.
void HoldExitSignals();
// Lets them through again with their default action (modes without exit saves).
void ReleaseExitSignals();

// Calls handler in the event loop for SIGINT and SIGTERM; a request held back until now is
// served once the loop runs.
void OnExitSignal(std::function<void()> handler);

}  // namespace qzm
