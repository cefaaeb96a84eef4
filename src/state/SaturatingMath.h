#pragma once
#include <cstdint>
#include <limits>

namespace tw {

// Stored counters are 32-bit; a sum past the range stops at its end instead
// of wrapping (a huge ruby count must not turn negative).
inline int32_t saturatingAdd(int32_t a, int32_t b) {
    const int64_t s = static_cast<int64_t>(a) + b;
    if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(s);
}

inline int32_t saturatingSub(int32_t a, int32_t b) {
    const int64_t s = static_cast<int64_t>(a) - b;
    if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(s);
}

}  // namespace tw
