/*
 * Checks that equally seeded random sources agree and that the upper bound is excluded.
 */
#include <gtest/gtest.h>

#include "engine/Random.h"

TEST(Random, SeededSourcesRepeatAndStayInRange) {
    tw::Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        int v = a.range(3, 9);
        EXPECT_EQ(v, b.range(3, 9));
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 9);
    }
    // An empty range gives its lower bound.
    EXPECT_EQ(a.range(5, 5), 5);
}
