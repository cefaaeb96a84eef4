#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "board/rules/BattleDeal.h"

// A record as proof of play: its moves played again on the deal of its seed.
namespace tw::server {

// Empty when the moves, played in order on the board dealt from `seed`, are each a pair that can
// be joined at that moment and make exactly the samples of `replay` (one per pair, at the pair's
// time); else what is wrong (for the log). Shifting and reshuffles follow the game's rules, with
// the same seeded stream the game's board draws from.
std::string moveMismatch(const BattleDealSpec& deal, uint64_t seed, std::string_view replay,
                         std::string_view moves);

}  // namespace tw::server
