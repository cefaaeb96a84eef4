#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::wire {

// The moves of a recorded play: each removed pair as "time,x1,y1,x2,y2" (time as in the replay
// string, the cell chosen first first, x the row), joined by "|". No pair: "". The server plays
// them again on the record's deal, so a record is proof of play.
struct ReplayMove {
    int32_t tenths = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const ReplayMove&, const ReplayMove&) = default;
};

inline constexpr std::size_t kMaxReplayMoves = 5000;

std::string replayMove(const ReplayMove& m);
// Well-formed moves (cells 0 ... 99, times never falling), or nullopt.
std::optional<std::vector<ReplayMove>> parseReplayMoves(std::string_view moves,
                                                        std::size_t maxMoves = kMaxReplayMoves);

}  // namespace tw::wire
