#pragma once
#include <cstdint>
#include <random>

namespace tw {

// Uniform random integers from a seedable source.
class Random {
public:
    explicit Random(uint64_t seed = std::random_device{}()) : _gen(seed) {}
    void seed(uint64_t s) { _gen.seed(s); }
    // Uniform in [minInclusive, maxExclusive); returns minInclusive on an empty range.
    int range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
        return d(_gen);
    }

private:
    std::mt19937_64 _gen;
};

}  // namespace tw
