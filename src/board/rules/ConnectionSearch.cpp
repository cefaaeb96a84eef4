#include "board/rules/ConnectionSearch.h"

#include <algorithm>
#include <cstdlib>

namespace tw {

namespace {

GridPoint pt(int x, int y) { return GridPoint{static_cast<float>(x), static_cast<float>(y)}; }

}  // namespace

bool checkPicMatchX(const BoardGrid& g, int x, int y1, int y2) {
    if (std::abs(y1 - y2) == 1) return true;
    const int hi = std::max(y1, y2);
    for (int y = std::min(y1, y2) + 1; y < hi; ++y)
        if (g(x, y) != 0) return false;
    return true;
}

bool checkPicMatchY(const BoardGrid& g, int y, int x1, int x2) {
    if (std::abs(x1 - x2) == 1) return true;
    const int hi = std::max(x1, x2);
    for (int x = std::min(x1, x2) + 1; x < hi; ++x)
        if (g(x, y) != 0) return false;
    return true;
}

bool checkNoPicInLineX(const BoardGrid& g, int x, int y1, int y2) {
    const int step = y2 > y1 ? 1 : -1;
    for (int y = y1; y != y2;) {
        y += step;
        if (g(x, y) != 0) return false;
    }
    return true;
}

bool checkNoPicInLineY(const BoardGrid& g, int y, int x1, int x2) {
    const int step = x2 > x1 ? 1 : -1;
    for (int x = x1; x != x2;) {
        x += step;
        if (g(x, y) != 0) return false;
    }
    return true;
}

bool checkPicMatch(const BoardGrid& g, int x1, int y1, int x2, int y2, std::vector<GridPoint>* maps) {
    const int32_t kind = g(x1, y1);
    if (kind == 0 || kind != g(x2, y2)) return false;

    auto found = [maps](std::initializer_list<GridPoint> path) {
        if (maps) maps->assign(path);
        return true;
    };
    const GridPoint a = pt(x1, y1);
    const GridPoint b = pt(x2, y2);

    if ((x1 == x2 && std::abs(y1 - y2) == 1) || (y1 == y2 && std::abs(x1 - x2) == 1)) return found({a, b});
    if (x1 == x2 && checkPicMatchX(g, x1, y1, y2)) return found({a, b});
    if (y1 == y2 && checkPicMatchY(g, y1, x1, x2)) return found({a, b});

    // Along A's column, up then down. A scan line is blocked for good at the first occupied
    // cell, so testing that one cell per step equals re-testing the whole stretch from A.
    for (int dir : {-1, 1}) {
        for (int i = x1 + dir; i >= 0 && i < g.rows(); i += dir) {
            if (g(i, y1) != 0) break;
            if (i == x2) {
                if (checkPicMatchX(g, x2, y1, y2)) return found({a, pt(x2, y1), b});
                continue;
            }
            if (checkNoPicInLineY(g, y2, x2, i) && checkNoPicInLineX(g, i, y1, y2))
                return found({a, pt(i, y1), pt(i, y2), b});
        }
    }
    // Along A's row, left then right.
    for (int dir : {-1, 1}) {
        for (int j = y1 + dir; j >= 0 && j < g.cols(); j += dir) {
            if (g(x1, j) != 0) break;
            if (j == y2) {
                if (checkPicMatchY(g, y2, x1, x2)) return found({a, pt(x1, y2), b});
                continue;
            }
            if (checkNoPicInLineX(g, x2, y2, j) && checkNoPicInLineY(g, j, x1, x2))
                return found({a, pt(x1, j), pt(x2, j), b});
        }
    }
    return false;
}

bool findAvailableMatch(const BoardGrid& g, GridPoint* first, GridPoint* second,
                        std::vector<GridPoint>* maps) {
    // Bucket the occupied cells by kind, kinds in the order of their first cell and cells in
    // row-major order inside a kind: the same order as collecting each kind from a scratch copy.
    const int rows = g.rows();
    const int cols = g.cols();
    std::vector<int32_t> kinds;   // distinct kinds, by first appearance
    std::vector<int> slotOfCell;  // slot per occupied cell, in row-major order
    std::vector<int> cellIndex;   // row-major index per occupied cell
    kinds.reserve(40);
    slotOfCell.reserve(g.cells().size());
    cellIndex.reserve(g.cells().size());
    for (int idx = 0; idx < rows * cols; ++idx) {
        const int32_t k = g.cells()[static_cast<size_t>(idx)];
        if (k == 0) continue;
        auto it = std::find(kinds.begin(), kinds.end(), k);
        const int slot = static_cast<int>(it - kinds.begin());
        if (it == kinds.end()) kinds.push_back(k);
        slotOfCell.push_back(slot);
        cellIndex.push_back(idx);
    }
    // Counting sort into one flat list: stable, so row-major order survives inside a kind.
    std::vector<int> start(kinds.size() + 1, 0);
    for (int s : slotOfCell) ++start[static_cast<size_t>(s) + 1];
    for (size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
    std::vector<int> sorted(cellIndex.size());
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t n = 0; n < cellIndex.size(); ++n)
        sorted[static_cast<size_t>(fill[static_cast<size_t>(slotOfCell[n])]++)] = cellIndex[n];

    for (size_t s = 0; s < kinds.size(); ++s) {
        for (int i = start[s]; i < start[s + 1] - 1; ++i) {
            const int ci = sorted[static_cast<size_t>(i)];
            for (int j = i + 1; j < start[s + 1]; ++j) {
                const int cj = sorted[static_cast<size_t>(j)];
                if (checkPicMatch(g, ci / cols, ci % cols, cj / cols, cj % cols, maps)) {
                    if (first) *first = pt(ci / cols, ci % cols);
                    if (second) *second = pt(cj / cols, cj % cols);
                    return true;
                }
            }
        }
    }
    return false;
}

std::optional<JoinablePair> findJoinablePair(const BoardGrid& grid) {
    JoinablePair pair;
    if (!findAvailableMatch(grid, &pair.first, &pair.second, &pair.path)) return std::nullopt;
    return pair;
}

}  // namespace tw
