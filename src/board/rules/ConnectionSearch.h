#pragma once
#include <optional>
#include <vector>

#include "board/rules/BoardGrid.h"
#include "board/rules/GridPoint.h"

namespace tw {

// The connection rules as plain functions over a grid. PicBoard's members of the same names
// (with a leading underscore) forward here; a solver or server can call them without a board.
// Indices passed in must lie inside the grid.

// Row x: true when |y1 - y2| = 1 or every cell strictly between columns y1 and y2 is empty.
bool checkPicMatchX(const BoardGrid& g, int x, int y1, int y2);
// Column y: the same, strictly between rows x1 and x2.
bool checkPicMatchY(const BoardGrid& g, int y, int x1, int x2);
// Row x: every cell from y1's neighbour towards y2 up to and including y2 is empty (y1 not read).
bool checkNoPicInLineX(const BoardGrid& g, int x, int y1, int y2);
// Column y: every cell from row x1 (excluded) to row x2 (included) is empty.
bool checkNoPicInLineY(const BoardGrid& g, int y, int x1, int x2);

// Can (x1, y1), the tile chosen first, be joined with (x2, y2) by at most three straight segments
// through empty cells? On success writes the path (ends and corners) to *maps when given;
// on failure *maps is left alone. The search order decides which path is written.
bool checkPicMatch(const BoardGrid& g, int x1, int y1, int x2, int y2, std::vector<GridPoint>* maps);

// Any-move search: the first joinable pair, kinds taken in the order of their first cell
// (row-major), pairs of a kind in row-major order. Writes the pair and its path when found.
bool findAvailableMatch(const BoardGrid& g, GridPoint* first, GridPoint* second,
                        std::vector<GridPoint>* maps);

// A joinable pair and the path the board would draw for it (first cell is the one tapped first).
struct JoinablePair {
    GridPoint first;
    GridPoint second;
    std::vector<GridPoint> path;
};

// The pair the any-move search finds first (also the hint's pair), or none.
std::optional<JoinablePair> findJoinablePair(const BoardGrid& grid);

}  // namespace tw
