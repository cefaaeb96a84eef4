#pragma once
#include "board/rules/GameMode.h"

namespace tw {

// What the board and the shape generator read about the level being played.
// The game implements it over Config; tests and tools use fixed values.
class LevelInfo {
public:
    virtual ~LevelInfo() = default;
    // Config.gameMode.
    virtual GameMode getGameMode() const = 0;
    // 0 easy ... 4 super hard (Config.gameDifficulty).
    virtual int getGameDifficulty() const = 0;
    // The stored current level of the mode and difficulty (Config.getCurrentLevel()).
    virtual int getCurrentLevel() const = 0;
};

}  // namespace tw
