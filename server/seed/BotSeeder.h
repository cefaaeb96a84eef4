#pragma once
#include <cstdint>

#include "storage/Storage.h"

namespace tw::server {

// Creates `bots` bot accounts (no password opens them) with one recorded play of every board,
// so that a fresh server has opponents from the first battle. The bots then battle each other's
// records this week, by the server's rules, so that the weekly ranking has rows from the start.
// seed 0 picks a random seed; the clock offset is the server's (--clock-offset).
bool seedBots(Storage& storage, int bots, uint64_t seed, int64_t clockOffsetSeconds = 0);

}  // namespace tw::server
