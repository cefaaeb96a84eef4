#pragma once
#include <optional>
#include <vector>

#include "board/rules/BoardGrid.h"
#include "board/rules/ConnectionSearch.h"
#include "board/rules/Pcg32.h"

namespace tw {

// Dealing, reshuffling and the any-move search as functions over a grid. Cells are row-major
// indices (x * cols + y); every function here leaves the ring alone.

// The inner cells of a rows x cols board, in row-major order.
std::vector<int> classicDealCells(int rows, int cols);
// The inner cells a shape marks (> 0), made even by adding the first unmarked inner cell in
// row-major order; shape cells on the ring or outside the board are ignored.
std::vector<int> shapeDealCells(const BoardGrid& shape, int rows, int cols);
// Puts kinds 1 ... maxPic (two of each, cycling) on the cells in a shuffled order.
void dealPairs(BoardGrid& grid, const std::vector<int>& cells, int maxPic, Pcg32& random);

// A fresh rows x cols board: the classic deal, or the shape's when one is given, dealt again
// until a move exists. Null when the deal has fewer than two tiles (no deal can have a move):
// the grid then holds that deal.
std::optional<JoinablePair> dealUntilMove(BoardGrid& grid, int rows, int cols, int maxPic,
                                          const BoardGrid* shape, Pcg32& random);

// True when no two occupied cells share a kind (no order of the tiles has a move).
bool allKindsSingle(const BoardGrid& grid);
// Swaps kinds among the occupied cells until a move exists; returns the move found. Null, and
// the grid untouched, when no kind has two tiles.
std::optional<JoinablePair> reshuffleUntilMove(BoardGrid& grid, Pcg32& random);

// True when any inner cell holds a tile.
bool hasInnerTiles(const BoardGrid& grid);

}  // namespace tw
