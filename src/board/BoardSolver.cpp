#include "board/BoardSolver.h"

#include "board/ConnectionSearch.h"
#include "board/PicBoard.h"

namespace tw {

std::optional<JoinablePair> findJoinablePair(const BoardGrid& grid) {
    JoinablePair pair;
    if (!findAvailableMatch(grid, &pair.first, &pair.second, &pair.path)) return std::nullopt;
    return pair;
}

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
