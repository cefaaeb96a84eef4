/*
 * Builds the tile mask, the number of picture kinds and the time limit of a level.
 * generatePicInfos turns the current level into a shape number, loads that shape's points into
 * _lineList and strokes them into _picInfos; shapes 14 and 22 also set or clear cells directly.
 * The two getters start from a table entry of the same shape and adjust it by level and
 * difficulty. Each of the three reads the level afresh, so their answers belong together only
 * while the level stays the same.
 */
#include "board/rules/PicBoardChallenge.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace tw {

namespace {

struct P {
    int x, y;
};

// Stroke lists of shapes 1 ... 21 (row, column), drawn point to point in order.
const std::vector<P>& shapePoints(int s) {
    // The index is not checked, so s must lie in 0 ... 22. Lists 0 and 22 are empty: no level maps
    // to 0, and shape 22 is filled cell by cell in generatePicInfos. The points use rows 1 to 8
    // and columns 1 to 14, which leaves the outer ring of a 10 x 16 board free.
    static const std::vector<P> shapes[PicBoardChallenge::kShapeCount + 1] = {
        {},
        /* 1 */
        {{1, 1},
         {1, 14},
         {8, 1},
         {8, 14},
         {4, 4},
         {4, 11},
         {5, 4},
         {5, 11},
         {1, 3},
         {8, 3},
         {1, 12},
         {8, 12}},
        /* 2 */
        {{2, 1},
         {2, 3},
         {4, 3},
         {4, 5},
         {6, 5},
         {6, 7},
         {8, 7},
         {8, 8},
         {6, 8},
         {6, 10},
         {4, 10},
         {4, 12},
         {2, 12},
         {2, 14},
         {1, 7},
         {4, 7},
         {1, 8},
         {4, 8}},
        /* 3 */ {{1, 1}, {1, 14}, {8, 1}, {8, 14}, {4, 4}, {4, 11}, {5, 4}, {5, 11}},
        /* 4 */ {{2, 2}, {2, 13}, {7, 13}, {7, 2}, {2, 2}, {4, 4}, {4, 11}, {5, 4}, {5, 11}},
        /* 5 */
        {{1, 1},
         {1, 14},
         {8, 1},
         {8, 14},
         {2, 2},
         {2, 13},
         {7, 2},
         {7, 13},
         {3, 3},
         {3, 12},
         {6, 3},
         {6, 12}},
        /* 6 */ {{2, 1}, {2, 3},  {4, 3},  {4, 5},  {6, 5},  {6, 7},  {8, 7}, {8, 8},
                 {6, 8}, {6, 10}, {4, 10}, {4, 12}, {2, 12}, {2, 14}, {1, 7}, {4, 7},
                 {1, 8}, {4, 8},  {1, 1},  {8, 1},  {1, 14}, {8, 14}, {8, 1}, {8, 14}},
        /* 7 */
        {{1, 1},
         {8, 1},
         {1, 2},
         {8, 2},
         {1, 3},
         {8, 3},
         {1, 14},
         {8, 14},
         {1, 13},
         {8, 13},
         {1, 12},
         {8, 12}},
        /* 8 */
        {{1, 1},
         {8, 1},
         {1, 2},
         {8, 2},
         {1, 3},
         {8, 3},
         {1, 14},
         {8, 14},
         {1, 13},
         {8, 13},
         {1, 12},
         {8, 12},
         {8, 1},
         {8, 14},
         {1, 1},
         {1, 14}},
        /* 9 */
        {{1, 1},
         {8, 1},
         {1, 2},
         {8, 2},
         {1, 3},
         {8, 3},
         {1, 14},
         {8, 14},
         {1, 13},
         {8, 13},
         {1, 12},
         {8, 12},
         {1, 7},
         {8, 7},
         {1, 8},
         {8, 8}},
        /* 10 */ {{1, 1},  {8, 1},  {1, 2}, {8, 2}, {1, 3}, {8, 3}, {1, 14}, {8, 14}, {1, 13}, {8, 13},
                  {1, 12}, {8, 12}, {1, 7}, {8, 7}, {1, 8}, {8, 8}, {4, 1},  {4, 14}, {5, 1},  {5, 14}},
        /* 11 */ {{1, 7}, {8, 7}, {1, 8}, {8, 8}, {4, 1}, {4, 14}, {5, 1}, {5, 14}},
        /* 12 */ {{1, 1}, {8, 1}, {1, 14}, {8, 14}, {4, 1}, {4, 14}, {5, 1}, {5, 14}},
        /* 13 */ {{1, 1}, {8, 1}, {1, 14}, {8, 14}, {1, 7}, {8, 7}, {1, 8}, {8, 8}, {6, 2}, {2, 6}},
        /* 14 */
        {{1, 1},
         {8, 1},
         {1, 14},
         {8, 14},
         {1, 7},
         {8, 7},
         {1, 8},
         {8, 8},
         {8, 1},
         {8, 4},
         {5, 4},
         {5, 11},
         {1, 11},
         {1, 14}},
        /* 15 */ {{1, 1}, {8, 1}, {1, 14}, {8, 14}, {1, 7}, {8, 7}, {1, 8}, {8, 8}, {2, 2}, {6, 6}},
        /* 16 */
        {{1, 1},
         {8, 8},
         {1, 2},
         {8, 9},
         {1, 3},
         {8, 10},
         {1, 4},
         {8, 11},
         {1, 5},
         {8, 12},
         {1, 6},
         {8, 13},
         {1, 7},
         {8, 14}},
        /* 17 */
        {{1, 3},
         {8, 10},
         {1, 4},
         {8, 11},
         {1, 5},
         {8, 12},
         {1, 10},
         {8, 3},
         {1, 11},
         {8, 4},
         {1, 12},
         {8, 5}},
        /* 18 */
        {{1, 3},
         {8, 10},
         {1, 4},
         {8, 11},
         {1, 5},
         {8, 12},
         {1, 10},
         {8, 3},
         {1, 11},
         {8, 4},
         {1, 12},
         {8, 5},
         {1, 1},
         {8, 1},
         {1, 14},
         {8, 14}},
        /* 19 */ {{1, 1}, {8, 8}, {3, 1}, {8, 6},  {1, 3}, {8, 10}, {5, 1},  {8, 4},  {1, 5},  {8, 12},
                  {7, 1}, {8, 2}, {1, 7}, {8, 14}, {1, 9}, {6, 14}, {1, 11}, {4, 14}, {1, 13}, {2, 14}},
        /* 20 */ {{1, 1}, {1, 14}, {3, 1}, {3, 14}, {5, 1}, {5, 14}, {7, 1}, {7, 14}},
        /* 21 */
        {{1, 1},
         {8, 1},
         {1, 3},
         {8, 3},
         {1, 5},
         {8, 5},
         {1, 7},
         {8, 7},
         {1, 9},
         {8, 9},
         {1, 11},
         {8, 11},
         {1, 13},
         {8, 13}},
        /* 22 */ {},
    };
    return shapes[s];
}

}  // namespace

// The tables are copied, but the level source is kept as a reference and must outlive this object.
PicBoardChallenge::PicBoardChallenge(const ChallengeTables& tables, const LevelInfo& level)
    : levelNumberOfSeconds(tables.levelNumberOfSeconds),
      levelMaxPics(tables.levelMaxPics),
      _levelInfo(level) {}

int PicBoardChallenge::shapeNumber(int level) {
    // The remainder of a negative level is negative in C++, so kShapeCount is added and the
    // remainder taken again: level -1 gives -1, then 21. Level 45 gives 1, and level 44 gives 0,
    // which becomes 22.
    const int s = ((level % kShapeCount) + kShapeCount) % kShapeCount;
    return s == 0 ? kShapeCount : s;
}

void PicBoardChallenge::_setCell(int x, int y) {
    // Shapes are laid out for 10 x 16; on a smaller grid the cells that do not fit are dropped.
    if (_picInfos.inside(x, y)) _picInfos(x, y) = 1;
}

BoardGrid PicBoardChallenge::generatePicInfos(int rows, int cols) {
    _rows = rows;
    _cols = cols;
    _level = _levelInfo.getCurrentLevel();
    const int s = shapeNumber(_level);

    _lineList.clear();
    _picInfos = BoardGrid(_rows, _cols);
    for (const P& p : shapePoints(s))
        _lineList.push_back(GridPoint{static_cast<float>(p.x), static_cast<float>(p.y)});
    // These three cells form a short diagonal from (3, 3) up to (1, 5) that the shape's point list
    // does not draw.
    if (s == 14) {
        _setCell(3, 3);
        _setCell(2, 4);
        _setCell(1, 5);
    }
    if (s == 22) {
        // On a 10 x 16 board this fills 8 x 14 = 112 cells, and the holes cut next leave 100. The
        // holes must follow the fill, and the empty point list of shape 22 means the stroke step
        // cannot paint over them.
        for (int x = 1; x <= _rows - 2; ++x)
            for (int y = 1; y <= _cols - 2; ++y) _setCell(x, y);
        for (P p : {P{2, 4}, P{2, 5}, P{2, 10}, P{2, 11}, P{3, 4}, P{3, 5}, P{3, 10}, P{3, 11}, P{6, 6},
                    P{6, 7}, P{6, 8}, P{6, 9}})
            if (_picInfos.inside(p.x, p.y)) _picInfos(p.x, p.y) = 0;
    }
    _updateLineToMatrix();
    return _picInfos;
}

void PicBoardChallenge::_updateLineToMatrix() {
    // Each point is joined to the one before it, so the jump between two strokes is tried as a
    // segment too. In shape 1 the jump from (1, 14) to (8, 1) spans 7 rows and 13 columns and
    // draws nothing, whereas in shape 4 the step from (2, 2) to (4, 4) is a true diagonal and is
    // drawn. An empty list never enters the loop.
    for (size_t k = 1; k < _lineList.size(); ++k) _updatePointToMatrix(_lineList[k - 1], _lineList[k]);
    _lineList.clear();
}

void PicBoardChallenge::_updatePointToMatrix(GridPoint p, GridPoint q) {
    const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
    const int qx = static_cast<int>(q.x), qy = static_cast<int>(q.y);
    if (px == qx && py == qy) {
        _setCell(px, py);
    } else if (px == qx) {
        // Strokes may run either way, as (7, 13) to (7, 2) does in shape 4, so the ends are sorted
        // first.
        for (int y = std::min(py, qy); y <= std::max(py, qy); ++y) _setCell(px, y);
    } else if (py == qy) {
        for (int x = std::min(px, qx); x <= std::max(px, qx); ++x) _setCell(x, py);
    } else if (std::abs(px - qx) == std::abs(py - qy)) {
        // The walk starts at the end with the smaller row and goes down, while the column moves
        // left or right towards the other end. From (6, 2) to (2, 6) it starts at (2, 6) with step
        // -1 and sets (3, 5), (4, 4), (5, 3) and (6, 2).
        const bool pFirst = px < qx;
        const int x0 = pFirst ? px : qx, x1 = pFirst ? qx : px;
        int y = pFirst ? py : qy;
        const int step = (pFirst ? qy : py) > y ? 1 : -1;
        for (int x = x0; x <= x1; ++x, y += step) _setCell(x, y);
    }
}

int PicBoardChallenge::getMaxPic() {
    _level = _levelInfo.getCurrentLevel();
    const int s = shapeNumber(_level);
    // The level adds to the count only from 23 on, when the shapes start to repeat. Level 45 at
    // difficulty 2 uses the entry of shape 1 plus 4 for the level and 4 for the difficulty, before
    // the cap.
    int m = levelMaxPics[static_cast<size_t>(s)] + (_level >= 23 ? _level / 10 : 0) +
            2 * _levelInfo.getGameDifficulty();
    return std::min(m, 35);
}

int PicBoardChallenge::getNumberOfSeconds() {
    _level = _levelInfo.getCurrentLevel();
    const int s = shapeNumber(_level);
    // Later shapes and harder play get less time. Level 45 at difficulty 2 loses 1 for shape 1 and
    // 10 for the difficulty here, then 25 / 2 = 12 below, 23 seconds in all, unless the floor of
    // 60 applies.
    int t = levelNumberOfSeconds[static_cast<size_t>(s)] - s - 5 * _levelInfo.getGameDifficulty();
    if (_level >= 23) t -= (_level - 20) / 2;
    return std::max(t, 60);
}

}  // namespace tw
