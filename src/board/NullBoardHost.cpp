/*
 * Takes the shape from the challenge generator when one is set, otherwise fills everything inside
 * the outer ring.
 */
#include "board/NullBoardHost.h"

namespace tw {

BoardGrid NullBoardHost::generateChallengePicInfos(int rows, int cols) {
    if (challenge) return challenge->generatePicInfos(rows, cols);
    BoardGrid g(rows, cols);
    for (int x = 1; x <= rows - 2; ++x)
        for (int y = 1; y <= cols - 2; ++y) g(x, y) = 1;
    return g;
}

}  // namespace tw
