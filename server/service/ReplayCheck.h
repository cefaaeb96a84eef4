#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/BoardLimits.h"

// Whether a well-formed record could come from a person playing the game, and what an opponent's
// record showed at a given moment.
namespace tw::server {

// Fastest pair a person makes (two taps after finding it), and the fastest pace kept over a whole
// board. Bots play no pair under 0.6 s; see docs/server.md for the measurements.
inline constexpr int32_t kMinPairGapTenths = 2;
inline constexpr int32_t kMinMeanPairTenths = 4;
// Time a level can add to its time line (the one +15 s video), plus the recorder's start.
inline constexpr int32_t kExtraTenths = (15 + 5) * 10;
inline constexpr int32_t kMaxReplayRubies = 1'000'000;

// Empty when plausible on that board; else what is wrong (for the log).
std::string implausibility(const BoardLimit& board, std::string_view replay);

// The score of the last sample at or before `tenths`.
int scoreAt(std::string_view replay, int32_t tenths);

// The opponent's score that the game's replay had shown when the player's record wrote its end
// mark at `endTenths`. The game's clock counts its first tenth at the start, so that mark was
// written before `endTenths` tenths had passed: the samples before it, not those at it.
int opponentScoreAtEnd(std::string_view opponentReplay, int32_t endTenths);

}  // namespace tw::server
