#pragma once
#include <cstdint>

namespace tw {

// PCG32 (XSH RR, 64-bit state) with Lemire's range reduction: the same numbers from every
// compiler and standard library, which std::uniform_int_distribution does not promise.
class Pcg32 {
public:
    explicit constexpr Pcg32(uint64_t seed = 0, uint64_t stream = kDefaultStream) {
        this->seed(seed, stream);
    }

    constexpr void seed(uint64_t seed, uint64_t stream = kDefaultStream) {
        _state = 0;
        _inc = (stream << 1u) | 1u;
        next();
        _state += seed;
        next();
    }

    constexpr uint32_t next() {
        const uint64_t old = _state;
        _state = old * 6364136223846793005ULL + _inc;
        const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    // Uniform in [0, bound); 0 when bound is 0. No modulo bias: the rare low products are redrawn.
    constexpr uint32_t below(uint32_t bound) {
        if (bound == 0) return 0;
        uint64_t m = static_cast<uint64_t>(next()) * bound;
        uint32_t low = static_cast<uint32_t>(m);
        if (low < bound) {
            const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
            while (low < threshold) {
                m = static_cast<uint64_t>(next()) * bound;
                low = static_cast<uint32_t>(m);
            }
        }
        return static_cast<uint32_t>(m >> 32u);
    }

    // Uniform in [minInclusive, maxExclusive); minInclusive on an empty range.
    constexpr int range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(static_cast<int64_t>(minInclusive) + below(span));
    }

    friend constexpr bool operator==(const Pcg32&, const Pcg32&) = default;

private:
    static constexpr uint64_t kDefaultStream = 0xda3e39cb94b95bdbULL;
    uint64_t _state = 0;
    uint64_t _inc = 1;
};

}  // namespace tw
