#pragma once
#include <cstdint>

#include "board/rules/BoardGrid.h"
#include "board/rules/MatchStep.h"

namespace tw {

// FNV-1a over fixed-width values: the same hash on every compiler and byte order, so a replay's
// states can be compared with a constant.
class StateHash {
public:
    StateHash& add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            _h ^= (v >> (8 * i)) & 0xffu;
            _h *= 0x100000001b3ULL;
        }
        return *this;
    }
    StateHash& add(int32_t v) { return add(static_cast<uint64_t>(static_cast<uint32_t>(v))); }
    StateHash& add(bool v) { return add(static_cast<uint64_t>(v ? 1 : 0)); }
    StateHash& add(GridPoint p) { return add(static_cast<int32_t>(p.x)).add(static_cast<int32_t>(p.y)); }
    StateHash& add(const BoardGrid& g);
    StateHash& add(const MatchResult& r);
    uint64_t value() const { return _h; }

private:
    uint64_t _h = 0xcbf29ce484222325ULL;
};

}  // namespace tw
