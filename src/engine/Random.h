#pragma once
#include <cstdint>

#include "board/rules/Pcg32.h"

namespace tw {

// Uniform random integers from a seedable source: the rules' own generator, so that a seed
// gives the same boards with every standard library. The app seeds it once at start.
class Random {
public:
    explicit Random(uint64_t seed) : _gen(seed) {}
    void seed(uint64_t s) { _gen.seed(s); }
    // Uniform in [minInclusive, maxExclusive); returns minInclusive on an empty range.
    int range(int minInclusive, int maxExclusive) { return _gen.range(minInclusive, maxExclusive); }
    // The generator itself, for the rule functions.
    Pcg32& generator() { return _gen; }

private:
    Pcg32 _gen;
};

}  // namespace tw
