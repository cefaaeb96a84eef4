#pragma once
#include <cstdint>
#include <vector>

#include "board/rules/BoardGrid.h"
#include "board/rules/GridPoint.h"

namespace tw {

// How one emptied cell is refilled: the run of tiles on one side slides one cell into it.
enum class ShiftMove : int {
    none = 0,
    fromRight = 2,      // the run to the right slides left
    fromLeft = 3,       // the run to the left slides right
    fromAbove = 4,      // the run above slides down
    fromBelow = 5,      // the run below slides up
    rowFromCentre = 6,  // each half of the row spreads away from the centre column
    colFromCentre = 7,  // each half of the column spreads away from the centre row
};

// One tile moved one cell, in the order the rule moves them.
struct Slide {
    GridPoint from;
    GridPoint to;
    int32_t kind = 0;
    ShiftMove move = ShiftMove::none;
    friend bool operator==(const Slide&, const Slide&) = default;
};

// The rule of a level: the level up to 16, then level mod 16 with 0 giving 1 (below 1: rule 1).
// Rule 1 moves nothing; rule 16 reshuffles the board instead of sliding.
int shiftRuleForLevel(int level);
inline constexpr int kReshuffleRule = 16;

// Refills the emptied cell (x, y) by one move; appends the slides when given.
void shiftCell(BoardGrid& grid, int x, int y, ShiftMove move, std::vector<Slide>* slides);

// After a match emptied (x1, y1), chosen first, and (x2, y2): the rule's moves for both cells,
// in the order the rule decides. Rules 1, 16 and unknown ones move nothing.
void shiftAfterMatch(BoardGrid& grid, int rule, int x1, int y1, int x2, int y2, std::vector<Slide>* slides);

}  // namespace tw
