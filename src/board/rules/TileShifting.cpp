/*
 * Closes the gaps a removed pair leaves, according to the level's rule. shiftAfterMatch turns the
 * rule and the two positions into a move for each gap and an order between them; shiftCell then
 * pulls tiles into a gap one step at a time through slideOne, which records each slide when a list
 * is given. Both gaps must already be 0 in the grid. The second fill works on the board the first
 * one left, so the order can change the outcome.
 */
#include "board/rules/TileShifting.h"

namespace tw {

namespace {

GridPoint pt(int x, int y) { return GridPoint{static_cast<float>(x), static_cast<float>(y)}; }

// Moves the tile of (fx, fy) to (tx, ty) and empties the source; false when there was none.
bool slideOne(BoardGrid& g, int fx, int fy, int tx, int ty, ShiftMove move, std::vector<Slide>* slides) {
    // The target is overwritten before the source is tested, so it must be an empty cell; with an
    // empty source both cells simply end up 0.
    const int32_t kind = g(fx, fy);
    g(tx, ty) = kind;
    g(fx, fy) = 0;
    if (kind == 0) return false;
    if (slides) slides->push_back(Slide{pt(fx, fy), pt(tx, ty), kind, move});
    return true;
}

// The mode numbers set in shiftAfterMatch have to match the enumerator values of ShiftMove.
ShiftMove moveOf(int m) { return static_cast<ShiftMove>(m); }

}  // namespace

int shiftRuleForLevel(int level) {
    if (level < 1) return 1;
    if (level <= 16) return level;
    // Rule 16 does not come back after level 16: level 31 gives 15, while 32 and 33 both give 1.
    const int r = level % 16;
    return r == 0 ? 1 : r;
}

void shiftCell(BoardGrid& g, int x, int y, ShiftMove move, std::vector<Slide>* slides) {
    switch (move) {
        case ShiftMove::fromRight:
        case ShiftMove::fromLeft:
        case ShiftMove::fromBelow:
        case ShiftMove::fromAbove: {
            // The first empty cell (at the latest the ring) ends the run.
            const int dx = move == ShiftMove::fromBelow ? 1 : move == ShiftMove::fromAbove ? -1 : 0;
            const int dy = move == ShiftMove::fromRight ? 1 : move == ShiftMove::fromLeft ? -1 : 0;
            int hx = x, hy = y;
            // Each slide moves the gap one cell towards the source side. With the gap in column 5,
            // tiles in 6 and 7 and column 8 empty, fromRight moves 6 to 5 and 7 to 6, then stops.
            for (;;) {
                const int nx = hx + dx, ny = hy + dy;
                if (!g.inside(nx, ny)) return;
                if (!slideOne(g, nx, ny, hx, hy, move, slides)) return;
                hx = nx;
                hy = ny;
            }
        }
        case ShiftMove::rowFromCentre: {
            const int c = g.cols() / 2;
            // Tiles move outwards and stay in their half. With 16 columns c is 8: a gap in column
            // 5 takes 6 and then 7, a gap in column 10 takes 9 and then 8, and a gap in 7 or 8
            // stays open.
            if (y < c - 1) {
                for (int i = y + 1; i != c; ++i)
                    if (!slideOne(g, x, i, x, i - 1, move, slides)) break;
            } else if (y > c) {
                for (int j = y; j - 1 >= c; --j)
                    if (!slideOne(g, x, j - 1, x, j, move, slides)) break;
            }
            return;
        }
        case ShiftMove::colFromCentre: {
            const int r = g.rows() / 2;
            // The same by rows: with 10 rows r is 5, so a gap in row 2 takes row 3 and then row 4.
            if (x < r - 1) {
                for (int i = x + 1; i != r; ++i)
                    if (!slideOne(g, i, y, i - 1, y, move, slides)) break;
            } else if (x > r) {
                for (int j = x; j - 1 >= r; --j)
                    if (!slideOne(g, j - 1, y, j, y, move, slides)) break;
            }
            return;
        }
        case ShiftMove::none:
            return;
    }
}

void shiftAfterMatch(BoardGrid& g, int rule, int x1, int y1, int x2, int y2, std::vector<Slide>* slides) {
    const int rows = g.rows();
    const int cols = g.cols();
    const auto top = [rows](int x) { return x < rows / 2; };
    const auto left = [cols](int y) { return y < cols / 2; };
    const bool sameRow = x1 == x2;
    const bool sameCol = y1 == y2;
    const bool bothTop = top(x1) && top(x2);
    const bool bothBottom = !top(x1) && !top(x2);
    const bool bothLeft = left(y1) && left(y2);
    const bool bothRight = !left(y1) && !left(y2);

    // Which cell is filled first (true: the first-chosen one). When one cell's run can reach the
    // other, the cell nearer the side the tiles come from goes first; "equal" picks a fixed cell.
    const bool order2 = y1 != y2 ? y1 > y2 : false;
    const bool order3 = y1 != y2 ? y1 < y2 : true;
    const bool order4 = x1 != x2 ? x1 < x2 : false;
    const bool order5 = x1 != x2 ? x1 > x2 : true;
    // Tiles come from the centre, so the gap nearer to it goes first; gaps in different halves
    // cannot affect each other.
    const bool order6 = bothLeft    ? (y1 != y2 ? y1 > y2 : false)
                        : bothRight ? (y1 != y2 ? y1 < y2 : true)
                                    : true;
    const bool order7 = bothTop      ? (x1 != x2 ? x1 > x2 : true)
                        : bothBottom ? (x1 != x2 ? x1 < x2 : false)
                                     : true;

    int modeA = 0, modeB = 0;
    bool aFirst = true;
    switch (rule) {
        case 2:
            modeA = modeB = 2;
            aFirst = order2;
            break;
        case 3:
            modeA = modeB = 3;
            aFirst = order3;
            break;
        case 4:
            modeA = modeB = 4;
            aFirst = order4;
            break;
        case 5:
            modeA = modeB = 5;
            aFirst = order5;
            break;
        case 6:
            modeA = modeB = 6;
            aFirst = order6;
            break;
        case 7:
            modeA = modeB = 7;
            aFirst = order7;
            break;
        case 8:
            modeA = left(y1) ? 3 : 2;
            modeB = left(y2) ? 3 : 2;
            aFirst = bothLeft ? order3 : bothRight ? order2 : true;
            break;
        case 9:
            if (bothTop) {
                modeA = modeB = 4;
                aFirst = order4;
            } else if (bothBottom) {
                modeA = modeB = 5;
                aFirst = order5;
            } else {
                // In different halves each cell gets the opposite of its mode in a shared half,
                // and the first-chosen cell is filled first.
                modeA = top(x1) ? 5 : 4;
                modeB = top(x2) ? 5 : 4;
            }
            break;
        case 10:
            modeA = x1 % 2 == 0 ? 2 : 3;
            modeB = x2 % 2 == 0 ? 2 : 3;
            // The order matters only within one row, where both cells also have the same parity
            // and therefore the same mode.
            if (sameRow) aFirst = x1 % 2 == 0 ? order2 : order3;
            break;
        case 11:
            modeA = y1 % 2 == 1 ? 4 : 5;
            modeB = y2 % 2 == 1 ? 4 : 5;
            if (sameCol) aFirst = y1 % 2 == 1 ? order4 : order5;
            break;
        case 12:
            modeA = x1 % 2 == 1 ? 6 : left(y1) ? 3 : 2;
            modeB = x2 % 2 == 1 ? 6 : left(y2) ? 3 : 2;
            if (sameRow) aFirst = x1 % 2 == 1 ? order6 : bothLeft ? order3 : bothRight ? order2 : true;
            break;
        case 13: {
            const bool sameHalf = top(x1) == top(x2);
            // The mode of a cell in an even column depends on its partner's half as well, even
            // when the partner is in another column.
            const auto evenColMode = [&](int x) { return sameHalf ? (top(x) ? 4 : 5) : (top(x) ? 5 : 4); };
            modeA = y1 % 2 == 1 ? 7 : evenColMode(x1);
            modeB = y2 % 2 == 1 ? 7 : evenColMode(x2);
            if (sameCol) aFirst = y1 % 2 == 1 ? order7 : bothTop ? order4 : bothBottom ? order5 : true;
            break;
        }
        case 14:
            modeA = top(x1) ? 2 : 3;
            modeB = top(x2) ? 2 : 3;
            if (sameRow) aFirst = top(x1) ? order2 : order3;
            break;
        case 15:
            modeA = left(y1) ? 4 : 5;
            modeB = left(y2) ? 4 : 5;
            if (sameCol) aFirst = left(y1) ? order4 : order5;
            break;
        default:  // rule 1 (the other tiles stay), rule 16 (the caller reshuffles)
            return;
    }
    // Take gaps in columns 3 and 6 of a row, tiles in 4, 5 and 7, and a pull from the right.
    // Filling 6 first lets the run into 3 go on through it, leaving tiles in 3, 4 and 5. Filling 3
    // first would stop at the empty 6 and leave a hole in 5.
    if (aFirst) {
        shiftCell(g, x1, y1, moveOf(modeA), slides);
        shiftCell(g, x2, y2, moveOf(modeB), slides);
    } else {
        shiftCell(g, x2, y2, moveOf(modeB), slides);
        shiftCell(g, x1, y1, moveOf(modeA), slides);
    }
}

}  // namespace tw
