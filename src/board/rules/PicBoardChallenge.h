#pragma once
#include <array>
#include <vector>

#include "board/rules/BoardGrid.h"
#include "board/rules/GridPoint.h"
#include "board/rules/LevelInfo.h"

namespace tw {

// Per-shape values of the generator's template, indexed by shape 1 ... 22 (entry 0 unused).
struct ChallengeTables {
    std::array<int, 23> levelNumberOfSeconds{};
    std::array<int, 23> levelMaxPics{};
};

// The 22 fixed board shapes of challenge and battle play, and each level's kinds and time.
class PicBoardChallenge {
public:
    static constexpr int kShapeCount = 22;

    // level is read again on every call (the current level of the mode being played).
    PicBoardChallenge(const ChallengeTables& tables, const LevelInfo& level);

    // Shape 1 ... 22 for a level: level mod 22, a remainder of 0 giving 22.
    static int shapeNumber(int level);

    // The shape grid of the current level on a rows x cols board: 1 marks a tile cell.
    BoardGrid generatePicInfos(int rows, int cols);
    // Picture kinds of the current level (at most 35).
    int getMaxPic();
    // Time line of the current level in seconds (at least 60).
    int getNumberOfSeconds();

    // Draws the stroke list into _picInfos, then empties the list.
    void _updateLineToMatrix();
    // Draws one straight or diagonal segment between two points; other pairs draw nothing.
    void _updatePointToMatrix(GridPoint p, GridPoint q);

    int _rows = 0;
    int _cols = 0;
    BoardGrid _picInfos;
    int _level = 1;
    std::vector<GridPoint> _lineList;
    std::array<int, 23> levelNumberOfSeconds{};
    std::array<int, 23> levelMaxPics{};

private:
    void _setCell(int x, int y);
    const LevelInfo& _levelInfo;
};

}  // namespace tw
