#pragma once
#include <string>

namespace tw::server {

// A server started by a game for itself ends when no game uses it any more: each game holds a
// shared lock on lockPath while it plays; this waits (without waking) for the exclusive lock,
// which the system grants once the last game let go, however it ended, and then asks this
// process to stop as SIGTERM would. Returns an error text, empty when the watch runs.
std::string stopWhenGamesEnd(const std::string& lockPath);

}  // namespace tw::server
