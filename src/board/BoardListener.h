#pragma once
#include <string>

#include "board/rules/BoardGrid.h"
#include "board/rules/GameMode.h"

namespace tw {

// What the board object asks of the level around it and tells it. The play scene's level
// controller provides one (Controller::provide) while it lives; without one the board plays a
// plain classic level.
class BoardListener {
public:
    virtual ~BoardListener() = default;
    virtual GameMode gameMode() const = 0;
    virtual int gameDifficulty() const = 0;
    virtual int currentLevel() const = 0;
    virtual bool isPausing() = 0;
    virtual int maxPic() = 0;
    virtual BoardGrid challengeShape(int rows, int cols) = 0;
    virtual std::string collection() = 0;
    // Phones count a tap when the finger lifts, desktops when the button goes down.
    virtual bool tapsOnRelease() = 0;

    virtual void scoreUp() = 0;
    virtual void boardEmpty(bool battle) = 0;
    virtual void addMoveExp() = 0;

    virtual void playTouch() = 0;
    virtual void playClickOut() = 0;
    virtual void playCatchedGold() = 0;
    virtual void playCollectDiamond() = 0;
};

}  // namespace tw
