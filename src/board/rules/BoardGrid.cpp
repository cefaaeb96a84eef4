/*
 * Builds a grid as wide as the longest row; {1, 2} and {3} give a 2 x 2 grid with 0 at (1, 1).
 */
#include "board/rules/BoardGrid.h"

#include <algorithm>

namespace tw {

BoardGrid BoardGrid::fromRows(std::initializer_list<std::initializer_list<int32_t>> rows) {
    int cols = 0;
    for (const auto& r : rows) cols = std::max(cols, static_cast<int>(r.size()));
    BoardGrid g(static_cast<int>(rows.size()), cols);
    int x = 0;
    for (const auto& r : rows) {
        int y = 0;
        for (int32_t v : r) g(x, y++) = v;
        ++x;
    }
    return g;
}

}  // namespace tw
