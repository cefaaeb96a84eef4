/*
 * Deals and reshuffles boards in place on a BoardGrid. A deal first lists the inner cells to fill,
 * then puts paired kinds on them, and repeats until findJoinablePair reports a move; a reshuffle
 * permutes the kinds already there under the same test. All randomness comes from the caller's
 * Pcg32, so changing the number or order of draws changes the board a seed gives.
 */
#include "board/rules/BoardDeal.h"

#include <algorithm>

namespace tw {

// A 10 x 16 board gives 8 x 14 = 112 cells, starting at index 17. With fewer than 3 rows or
// columns the list is empty.
std::vector<int> classicDealCells(int rows, int cols) {
    std::vector<int> cells;
    cells.reserve(static_cast<size_t>(std::max(0, rows * cols)));
    for (int x = 1; x <= rows - 2; ++x)
        for (int y = 1; y <= cols - 2; ++y) cells.push_back(x * cols + y);
    return cells;
}

std::vector<int> shapeDealCells(const BoardGrid& shape, int rows, int cols) {
    std::vector<int> cells;
    cells.reserve(static_cast<size_t>(std::max(0, rows * cols)));
    for (int x = 1; x <= rows - 2; ++x)
        for (int y = 1; y <= cols - 2; ++y)
            if (shape.inside(x, y) && shape(x, y) > 0) cells.push_back(x * cols + y);

    // The new index goes in at its sorted place, because binary_search needs the order. One
    // insertion makes the count even and ends the outer loop; with no unmarked inner cell left,
    // the count stays odd.
    if (cells.size() % 2 != 0) {
        for (int x = 1; x <= rows - 2 && cells.size() % 2 != 0; ++x)
            for (int y = 1; y <= cols - 2; ++y) {
                const int idx = x * cols + y;
                if (!std::binary_search(cells.begin(), cells.end(), idx)) {
                    cells.insert(std::lower_bound(cells.begin(), cells.end(), idx), idx);
                    break;
                }
            }
    }
    return cells;
}

void dealPairs(BoardGrid& grid, const std::vector<int>& cells, int maxPic, Pcg32& random) {
    const int n = static_cast<int>(cells.size());
    const int kinds = std::max(1, maxPic);
    std::vector<int32_t> deal(static_cast<size_t>(n));
    // Neighbouring entries share a kind: 8 cells with 3 kinds give 1 1 2 2 3 3 1 1 before the
    // shuffle. An odd count leaves the last entry without its partner.
    for (int e = 0; e < n; ++e) deal[static_cast<size_t>(e)] = (e / 2) % kinds + 1;
    for (int i = 0; i < n; ++i) {
        const int j = random.range(0, n);
        std::swap(deal[static_cast<size_t>(i)], deal[static_cast<size_t>(j)]);
    }
    for (int e = 0; e < n; ++e) grid.cell(cells[static_cast<size_t>(e)]) = deal[static_cast<size_t>(e)];
}

std::optional<JoinablePair> dealUntilMove(BoardGrid& grid, int rows, int cols, int maxPic,
                                          const BoardGrid* shape, Pcg32& random) {
    const std::vector<int> cells = shape ? shapeDealCells(*shape, rows, cols) : classicDealCells(rows, cols);
    for (;;) {
        grid = BoardGrid(rows, cols);
        dealPairs(grid, cells, maxPic, random);
        // Tested before the search, since a lone tile has no partner and the loop would never end.
        if (cells.size() < 2) return std::nullopt;
        if (auto pair = findJoinablePair(grid)) return pair;
    }
}

bool allKindsSingle(const BoardGrid& grid) {
    std::vector<int32_t> kinds;
    for (int32_t k : grid.cells())
        if (k != 0) kinds.push_back(k);
    // Sorting puts equal kinds side by side: 3 1 3 becomes 1 3 3, and the adjacent 3s make the
    // result false. An empty grid gives true.
    std::sort(kinds.begin(), kinds.end());
    return std::adjacent_find(kinds.begin(), kinds.end()) == kinds.end();
}

std::optional<JoinablePair> reshuffleUntilMove(BoardGrid& grid, Pcg32& random) {
    // Without a shared kind no order has a move, and the loop below would not end.
    if (allKindsSingle(grid)) return std::nullopt;
    std::vector<int> cells;
    for (int idx = 0; idx < grid.rows() * grid.cols(); ++idx)
        if (grid.cell(idx) != 0) cells.push_back(idx);

    const int n = static_cast<int>(cells.size());
    // The tiles are mixed at least once, even when the grid already has a move. Only occupied
    // cells are listed, so the empty ones stay where they are.
    for (;;) {
        for (int i = 0; i < n; ++i) {
            const int j = random.range(0, n);
            if (j != i)
                std::swap(grid.cell(cells[static_cast<size_t>(i)]), grid.cell(cells[static_cast<size_t>(j)]));
        }
        if (auto pair = findJoinablePair(grid)) return pair;
    }
}

bool hasInnerTiles(const BoardGrid& grid) {
    for (int x = 1; x <= grid.rows() - 2; ++x)
        for (int y = 1; y <= grid.cols() - 2; ++y)
            if (grid(x, y) != 0) return true;
    return false;
}

}  // namespace tw
