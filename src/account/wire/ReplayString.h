#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::wire {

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

// Writing: times are tenths of a second, written with exactly one digit after a '.' whatever the
// locale ("0.0", "2.5", "40.0").
std::string formatTenths(int32_t tenths);
// Seconds of a clock advanced in steps of 0.1, rounded to the nearest tenth (float steps drift).
int32_t secondsToTenths(double seconds);
// "time,score,rubies" and the end mark "time,END,END".
std::string replaySample(int32_t tenths, int score, int rubies);
std::string replayEndMark(int32_t tenths);

// Reading another player's record as the game replays it: one entry per sample in order, the end
// mark included (end = true, score and rubies 0). Reading stops at the first piece that is not a
// sample, at the end mark, or after maxSamples entries: what was read before is kept.
struct ReplaySample {
    int32_t tenths = 0;
    int score = 0;
    int rubies = 0;
    bool end = false;
};
std::vector<ReplaySample> readReplaySamples(std::string_view replay,
                                            std::size_t maxSamples = kMaxReplaySamples);

}  // namespace tw::wire
