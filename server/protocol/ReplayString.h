#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tw::server {

// What a well-formed replay string says about the play it records.
struct ReplaySummary {
    int samples = 0;        // score samples, the end mark not counted
    int score = 0;          // score of the last sample: the pairs removed
    int32_t endTenths = 0;  // time of the end mark in tenths of a second
};

inline constexpr std::size_t kMaxReplaySamples = 5000;

// Samples "time,score,rubies" joined by "|", time with one decimal, score 0 first and rising by
// one, times never falling, closed by "time,END,END". Anything else is refused (nullopt).
std::optional<ReplaySummary> parseReplay(std::string_view replay, std::size_t maxSamples = kMaxReplaySamples);

}  // namespace tw::server
