#pragma once
#include "board/rules/LevelInfo.h"
#include "state/Config.h"

namespace tw {

// The level being played, as Config holds it.
class ConfigLevelInfo : public LevelInfo {
public:
    GameMode getGameMode() const override { return Config::gameMode; }
    int getGameDifficulty() const override { return Config::gameDifficulty; }
    int getCurrentLevel() const override { return Config::getCurrentLevel(); }
};

}  // namespace tw
