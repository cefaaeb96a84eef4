/*
 * Checks the scripted play against the recorded step count and hashes, confirms that the script
 * reaches the rarer kinds of step, and repeats it to show that no state carries over between runs.
 */
#include <gtest/gtest.h>

#include "DeterminismScenario.h"

namespace tw::test {
namespace {

// The same program runs under libc++ through scripts/determinism.sh.
TEST(Determinism, AScriptedPlayGivesTheSameHashesOnEveryToolchain) {
    const ScenarioOutcome out = playScriptedLevels();
    EXPECT_EQ(out.steps, kExpectedSteps);
    EXPECT_EQ(out.stepsHash, kExpectedStepsHash);
    EXPECT_EQ(out.finalHash, kExpectedFinalHash);
}

TEST(Determinism, TheScriptCoversEveryKindOfStep) {
    const ScenarioOutcome out = playScriptedLevels();
    EXPECT_GT(out.slides, 0);
    EXPECT_GT(out.mixes, 0);
    EXPECT_GT(out.reshuffles, 0);
    // Eight levels are scripted, so at most two may end with tiles left.
    EXPECT_GE(out.emptied, 6);
}

TEST(Determinism, TwoRunsAgree) {
    const ScenarioOutcome a = playScriptedLevels();
    const ScenarioOutcome b = playScriptedLevels();
    EXPECT_EQ(a.stepsHash, b.stepsHash);
    EXPECT_EQ(a.finalHash, b.finalHash);
}

}  // namespace
}  // namespace tw::test
