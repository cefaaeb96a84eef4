/*
 * Holds one global pointer to the current listener without owning it; clearing with a listener
 * that has since been replaced leaves the newer one set.
 */
#include "board/BoardListener.h"

namespace tw {

namespace {
BoardListener* gListener = nullptr;
}

BoardListener* boardListener() { return gListener; }
void setBoardListener(BoardListener* l) { gListener = l; }
void clearBoardListener(const BoardListener* l) {
    if (gListener == l) gListener = nullptr;
}

}  // namespace tw
