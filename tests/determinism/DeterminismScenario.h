#pragma once
#include <cstdint>

namespace tw::test {

// A fixed seed plays scripted levels through the rules: deals, the solver's moves, match steps
// under shifting rules, reshuffles and challenge shapes.
struct ScenarioOutcome {
    uint64_t finalHash = 0;  // every level's last grid
    uint64_t stepsHash = 0;  // every step's result, in order
    int steps = 0;
    int reshuffles = 0;  // steps that left no move
    int mixes = 0;       // steps under the reshuffling rule
    int emptied = 0;     // levels played to an empty board
    int slides = 0;
};

ScenarioOutcome playScriptedLevels();

// The values every toolchain must reproduce.
inline constexpr uint64_t kExpectedFinalHash = 16807700340746004447ULL;
inline constexpr uint64_t kExpectedStepsHash = 15153672486082452564ULL;
inline constexpr int kExpectedSteps = 395;

}  // namespace tw::test
