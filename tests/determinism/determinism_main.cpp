// The determinism check without gtest, for toolchains gtest was not built for (libc++).
#include <cinttypes>
#include <cstdio>

#include "DeterminismScenario.h"

// The exit status is 0 on a full match and 1 otherwise, so a calling script can test it.
int main() {
    using namespace tw::test;
    const ScenarioOutcome out = playScriptedLevels();
    // Printed before the comparison, so the values show either way. They are in hex, while the
    // header's constants are decimal.
    std::printf("steps %d stepsHash 0x%016" PRIx64 " finalHash 0x%016" PRIx64 "\n", out.steps, out.stepsHash,
                out.finalHash);
    const bool ok = out.steps == kExpectedSteps && out.stepsHash == kExpectedStepsHash &&
                    out.finalHash == kExpectedFinalHash;
    if (!ok)
        std::printf("mismatch: expected steps %d stepsHash 0x%016" PRIx64 " finalHash 0x%016" PRIx64 "\n",
                    kExpectedSteps, kExpectedStepsHash, kExpectedFinalHash);
    return ok ? 0 : 1;
}
