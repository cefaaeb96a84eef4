/*
 * Checks the random generator against a known sequence, then the bounds and evenness of its ranges
 * and the effect of a seed. Fixed seeds make each run identical.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "board/rules/Pcg32.h"

namespace tw {
namespace {

TEST(Pcg32, MatchesThePublishedReferenceSequence) {
    // pcg32_srandom(42, 54) from the PCG reference demo.
    Pcg32 g(42u, 54u);
    const std::vector<uint32_t> expected = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                            0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (uint32_t e : expected) EXPECT_EQ(g.next(), e);
}

TEST(Pcg32, RangesStayInsideTheirBoundsAndCoverThem) {
    Pcg32 g(7u);
    struct Case {
        int lo, hi;
    };
    // The upper bound is excluded, so {0, 1} can only give 0. For {0, 140} the mean is about 143
    // per value and the tolerance about 60.
    for (Case c : {Case{0, 1}, Case{0, 2}, Case{-3, 4}, Case{10, 17}, Case{0, 140}}) {
        std::vector<int> seen(static_cast<size_t>(c.hi - c.lo), 0);
        for (int i = 0; i < 20000; ++i) {
            const int v = g.range(c.lo, c.hi);
            // These must be ASSERTs, because the value becomes an index into seen on the next
            // lines.
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            ++seen[static_cast<size_t>(v - c.lo)];
        }
        const double mean = 20000.0 / static_cast<double>(seen.size());
        // Five standard deviations: a fixed seed, so this never flickers, yet a biased reduction fails.
        for (int n : seen) EXPECT_NEAR(n, mean, 5 * std::sqrt(mean)) << c.lo << " ... " << c.hi;
    }
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(g.range(5, 5), 5);
    EXPECT_EQ(g.range(5, 2), 5);
    // The width of this range does not fit in an int.
    for (int i = 0; i < 1000; ++i) EXPECT_NE(g.range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Pcg32, TheSameSeedGivesTheSameNumbersAndAnotherSeedOthers) {
    Pcg32 a(99u), b(99u), c(100u);
    int differ = 0;
    for (int i = 0; i < 64; ++i) {
        const uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        differ += x != c.next();
    }
    EXPECT_GT(differ, 60);
    a.seed(99u);
    b.seed(99u);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace tw
