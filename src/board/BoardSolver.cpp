#include "board/BoardSolver.h"

#include "board/PicBoard.h"
#include "board/rules/ConnectionSearch.h"

namespace tw {

int playOut(PicBoard& board, int maxPairs) {
    int played = 0;
    while (played < maxPairs && board._isRemainPics()) {
        // After every match the board has searched again, so the stored pair is current.
        auto pair = findJoinablePair(board._picInfos);
        if (!pair) break;
        if (!board.tryMatch(static_cast<int>(pair->first.x), static_cast<int>(pair->first.y),
                            static_cast<int>(pair->second.x), static_cast<int>(pair->second.y)))
            break;
        ++played;
    }
    return played;
}

}  // namespace tw
