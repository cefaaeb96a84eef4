/*
 * Tests delayed and repeating calls, first on a bare Timers object and then through controllers in
 * a running engine. The bare tests pass advance() a scaled and an unscaled step of chosen length;
 * the engine tests count frames and change the time scale.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "engine/Timers.h"

namespace tw {

TEST(Timers, DelayedRunsOnceWhenDue) {
    Timers t;
    int runs = 0;
    t.after(0.5f, [&] { ++runs; });
    t.advance(0.49f, 0.49f);
    EXPECT_EQ(runs, 0);
    // The steps add up: 0.49 + 0.02 = 0.51 s, just past the 0.5 s delay.
    t.advance(0.02f, 0.02f);
    EXPECT_EQ(runs, 1);
    t.advance(5, 5);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(t.count(), 0u);
}

TEST(Timers, RepeatingFirstAfterDelayThenEveryPeriod) {
    Timers t;
    std::vector<int> at;
    int step = 0;
    // The callback captures step by reference, so it records the number of the loop pass in which
    // it ran.
    t.every(1.0f, 0.5f, [&] { at.push_back(step); });
    for (step = 1; step <= 40; ++step) t.advance(0.1f, 0.1f);  // 4 s in 0.1 s steps
    // Due at 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0 s: steps 10, 15, ..., 40.
    EXPECT_EQ(at, (std::vector<int>{10, 15, 20, 25, 30, 35, 40}));
}

TEST(Timers, LongStepRunsEveryDueCallInOrder) {
    Timers t;
    std::vector<std::string> order;
    t.every(1, 1, [&] { order.push_back("tick"); });
    t.after(2.5f, [&] { order.push_back("once"); });
    // One step of 3.2 s covers ticks due at 1, 2 and 3 s and the single call at 2.5 s. Calls run
    // by due time across timers, so "once" falls between the second and third tick.
    t.advance(3.2f, 3.2f);
    EXPECT_EQ(order, (std::vector<std::string>{"tick", "tick", "once", "tick"}));
}

TEST(Timers, ScaledStopsAtTimeScaleZeroUnscaledRuns) {
    Timers t;
    int scaled = 0, real = 0;
    t.after(1, [&] { ++scaled; });
    // The 0 is the owner, and true makes the timer follow the second argument of advance().
    t.after(
        1, [&] { ++real; }, 0, true);
    t.advance(0, 2);  // time scale 0: game time stands still
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    t.advance(1, 1);
    EXPECT_EQ(scaled, 1);
}

TEST(Timers, CancelByIdByOwnerAndFromInsideItsOwnCallback) {
    Timers t;
    int a = 0, b = 0, c = 0;
    TimerId ida = t.after(1, [&] { ++a; });
    t.every(
        1, 1, [&] { ++b; }, 77);
    // Declared before the timer so that the callback can capture it; the id is assigned before
    // advance() first runs the callback.
    TimerId idc = 0;
    idc = t.every(1, 1, [&] {
        ++c;
        t.cancel(idc);
    });
    t.cancel(ida);
    t.cancelOwner(77);
    EXPECT_FALSE(t.isActive(ida));
    t.advance(5, 5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    // Without the cancel inside the callback, the 5 s step would have run it five times.
    EXPECT_EQ(c, 1);
    EXPECT_EQ(t.count(), 0u);
    t.cancel(12345);  // unknown ids are ignored
}

TEST_F(EngineFixture, ControllerTimersDieWithTheirObject) {
    load("Basic");
    Node* probe = find("Probe");
    auto* pc = probe->controller<ProbeController>();
    int fired = 0;
    pc->invokeRepeating(0.1f, 0.1f, [&] { ++fired; });
    frames(12);
    int before = fired;
    EXPECT_GT(before, 0);
    probe->destroy();
    frames(30);
    EXPECT_EQ(fired, before);
}

TEST_F(EngineFixture, TimeScaleZeroFreezesInvokeButNotUnscaled) {
    load("Basic");
    auto* pc = find("Probe")->controller<ProbeController>();
    int scaled = 0, real = 0;
    pc->invoke(0.5f, [&] { ++scaled; });
    pc->invokeUnscaled(0.5f, [&] { ++real; });
    engine->setTimeScale(0);
    frames(60);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    engine->setTimeScale(1);
    // The frozen timer kept its full 0.5 s, so it needs these frames after time resumes.
    frames(31);
    EXPECT_EQ(scaled, 1);
}

}  // namespace tw
