/*
 * Moves the remaining tiles into the two cells a match has emptied, in the direction set by
 * levelIndex. _levelRepositions turns the rule and the two positions into one move mode per hole
 * and decides which hole goes first; _levelReposition then carries out one mode for one hole. Both
 * holes must already be 0 in _picInfos. Grid and tile objects are changed together, cell by cell,
 * so that what is shown follows the kinds. Here x counts rows and y counts columns.
 */
#include "board/PicBoard.h"

namespace tw {

void PicBoard::_levelReposition(int x, int y, int moveMode) {
    switch (moveMode) {
        case 2:
        case 3:
        case 4:
        case 5: {
            // Slide the run of tiles on the source side one cell towards the hole; the first
            // empty cell (at the latest the ring) ends the run.
            const int dx = moveMode == 4 ? -1 : moveMode == 5 ? 1 : 0;
            const int dy = moveMode == 2 ? 1 : moveMode == 3 ? -1 : 0;
            int hx = x, hy = y;
            for (;;) {
                const int nx = hx + dx, ny = hy + dy;
                if (!_picInfos.inside(nx, ny)) return;
                const int32_t kind = _picInfos(nx, ny);
                // The source cell is not cleared here: the next pass overwrites it, and the last
                // pass writes the 0 that ends the run. With kinds 0 5 7 0 at y = 3 to 6, mode 2 on
                // y = 3 gives 5 7 0 0.
                _picInfos(hx, hy) = kind;
                _showCell(hx, hy);
                if (kind == 0) {
                    _hideCell(hx, hy);
                    return;
                }
                hx = nx;
                hy = ny;
            }
        }
        case 6: {
            // Each half of the row spreads away from the centre column c.
            const int c = _cols / 2;
            if (y < c - 1) {
                // With 12 columns c is 6: a hole at y = 3 takes the tile of column 4, column 4
                // that of 5, and 5 is left empty. Stopping before c keeps the other half's tiles
                // out.
                for (int i = y + 1; i != c; ++i) {
                    const int32_t kind = _picInfos(x, i);
                    _picInfos(x, i - 1) = kind;
                    // Cleared on each step, unlike in the straight slides, because the loop can
                    // end at the centre without meeting an empty cell; the last tile would then
                    // stand in two cells.
                    _picInfos(x, i) = 0;
                    _hideCell(x, i);
                    _showCell(x, i - 1);
                    _idleCell(x, i - 1);
                    if (kind == 0) {
                        _hideCell(x, i - 1);
                        break;
                    }
                }
            } else if (y == c - 1) {
                // The hole already lies at the centre, so no tile can move in. The object is
                // hidden and the grid keeps the 0 it had on entry.
                _hideCell(x, y);
            } else if (y == c) {
                _hideCell(x, y);
                _idleCell(x, y);
            } else {
                // The right half runs the other way: with c = 6, a hole at y = 9 is filled from 8,
                // 7 and 6, and column 6 ends empty.
                for (int j = y; j - 1 >= c; --j) {
                    const int d = j - 1;
                    const int32_t kind = _picInfos(x, d);
                    _picInfos(x, j) = kind;
                    _picInfos(x, d) = 0;
                    _hideCell(x, d);
                    _showCell(x, j);
                    _idleCell(x, j);
                    if (kind == 0) {
                        _hideCell(x, j);
                        break;
                    }
                }
            }
            return;
        }
        case 7: {
            // Each half of the column spreads away from the centre row r.
            const int r = _rows / 2;
            if (x < r - 1) {
                // Mode 6 turned to columns: with 8 rows r is 4, so a hole at x = 1 is filled from
                // rows 2 and 3, and row 3 ends empty.
                for (int i = x + 1; i != r; ++i) {
                    const int32_t kind = _picInfos(i, y);
                    _picInfos(i - 1, y) = kind;
                    _picInfos(i, y) = 0;
                    _hideCell(i, y);
                    _showCell(i - 1, y);
                    _idleCell(i - 1, y);
                    if (kind == 0) {
                        _hideCell(i - 1, y);
                        break;
                    }
                }
            } else if (x == r - 1 || x == r) {
                _hideCell(x, y);
                _idleCell(x, y);
            } else {
                for (int j = x; j - 1 >= r; --j) {
                    const int d = j - 1;
                    const int32_t kind = _picInfos(d, y);
                    _picInfos(j, y) = kind;
                    _picInfos(d, y) = 0;
                    _hideCell(d, y);
                    _showCell(j, y);
                    _idleCell(j, y);
                    if (kind == 0) {
                        _hideCell(j, y);
                        break;
                    }
                }
            }
            return;
        }
        default:
            return;
    }
}

void PicBoard::_levelRepositions(int x1, int y1, int x2, int y2) {
    if (levelIndex == 16) {
        _mixPicInfoAndPics();
        return;
    }
    // These halves must split where modes 6 and 7 put their centres, or the order chosen below
    // would not fit the way the tiles run.
    const auto top = [this](int x) { return x < _rows / 2; };
    const auto left = [this](int y) { return y < _cols / 2; };
    const bool sameRow = x1 == x2;
    const bool sameCol = y1 == y2;
    const bool bothTop = top(x1) && top(x2);
    const bool bothBottom = !top(x1) && !top(x2);
    const bool bothLeft = left(y1) && left(y2);
    const bool bothRight = !left(y1) && !left(y2);

    // Which cell is filled first (true: A's). When one cell's run can reach the other, the cell
    // nearer the side the tiles come from goes first; "equal" picks a fixed cell.
    const bool order2 = y1 != y2 ? y1 > y2 : false;
    const bool order3 = y1 != y2 ? y1 < y2 : true;
    const bool order4 = x1 != x2 ? x1 < x2 : false;
    const bool order5 = x1 != x2 ? x1 > x2 : true;
    // Mode 6 brings tiles from the centre, so the hole nearer the centre goes first. Holes in
    // different halves have separate runs, and either order gives the same result.
    const bool order6 = bothLeft    ? (y1 != y2 ? y1 > y2 : false)
                        : bothRight ? (y1 != y2 ? y1 < y2 : true)
                                    : true;
    const bool order7 = bothTop      ? (x1 != x2 ? x1 > x2 : true)
                        : bothBottom ? (x1 != x2 ? x1 < x2 : false)
                                     : true;

    int modeA = 0, modeB = 0;
    bool aFirst = true;
    switch (levelIndex) {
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
            // Left tiles slide right and right tiles slide left, closing both halves towards the
            // centre columns.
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
                // With one hole in each half the directions turn round: the top hole is filled
                // from the rows below it, the bottom hole from the rows above it.
                modeA = top(x1) ? 5 : 4;
                modeB = top(x2) ? 5 : 4;
            }
            break;
        case 10:
            modeA = x1 % 2 == 0 ? 2 : 3;
            modeB = x2 % 2 == 0 ? 2 : 3;
            // Runs stay within their row, so the order matters only when both holes share one.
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
            // The direction in an even column depends on the halves of both holes, even if the
            // other hole is in another column. With 10 rows, a hole at x = 2 uses mode 4 when its
            // partner is at x = 3, but mode 5 when it is at x = 7.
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
        default:  // rule 1: the other tiles stay where they are
            return;
    }
    // Example for mode 2 with kinds 0 5 0 7 0 at y = 2 to 6: filling y = 4 first and then y = 2
    // gives 5 7 0 0 0. The other order gives 5 0 7 0 0, a gap that nothing closes.
    if (aFirst) {
        _levelReposition(x1, y1, modeA);
        _levelReposition(x2, y2, modeB);
    } else {
        _levelReposition(x2, y2, modeB);
        _levelReposition(x1, y1, modeA);
    }
}

}  // namespace tw
