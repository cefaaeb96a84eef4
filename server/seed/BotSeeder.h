#pragma once
#include <cstdint>

#include "storage/Storage.h"

namespace tw::server {

// Creates `bots` bot accounts (no password opens them) with one recorded play of every board,
// so that a fresh server has opponents from the first battle. seed 0 picks a random seed.
bool seedBots(Storage& storage, int bots, uint64_t seed);

}  // namespace tw::server
