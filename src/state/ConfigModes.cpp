// Game mode, difficulty and the level counter of every (mode, difficulty).
#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/Services.h"
#include "state/Config.h"
#include "state/ConfigKeys.h"
#include "state/SaturatingMath.h"

namespace tw {

namespace {
constexpr int kDefaultMode = 0;
constexpr int kDefaultDifficulty = 1;
constexpr int kFirstLevel = 1;
constexpr int kBattleMode = 3;
}  // namespace

// Mode 3 with difficulty 1 gives "mode_3_1_". Saved levels are looked up by this exact text, so a
// changed format would make them read as unset.
std::string Config::modePrefix(int modeG, int difficultyG) {
    return fmt::format("mode_{}_{}_", modeG, difficultyG);
}

void Config::_rebuildPrefix() { gameModePrefix = modePrefix(gameMode, gameDifficulty); }

// The prefix is built last because it is made from the two fields set before it; the level getters
// and setters then use it without checking it.
void Config::initGameMode() {
    gameMode = gameModeFromInt(_getInt(keys::gameMode, kDefaultMode));
    gameDifficulty = _getInt(keys::gameDifficulty, kDefaultDifficulty);
    _rebuildPrefix();
}

void Config::setGameMode(int modeInt) {
    gameMode = gameModeFromInt(modeInt);
    _setInt(keys::gameMode, modeInt);
    _rebuildPrefix();
}

void Config::setGameDifficulty(int difficultyVal) {
    gameDifficulty = difficultyVal;
    _setInt(keys::gameDifficulty, difficultyVal);
    _rebuildPrefix();
}

void Config::setBattleMode() { setGameMode(kBattleMode); }

int Config::getCurrentLevel() {
    return _store().getInt(gameModePrefix + keys::currentLevelSuffix, kFirstLevel);
}

void Config::setCurrentLevel(int l) { _store().setInt(gameModePrefix + keys::currentLevelSuffix, l); }

// An unset counter reads as 1, so adding 1 stores 2; at the top, 2147483647 plus 1 stays
// 2147483647.
void Config::increaseCurrentLevel(int byNum) { setCurrentLevel(saturatingAdd(getCurrentLevel(), byNum)); }

int Config::getLevelByGameMode(int modeG, int difficultyG) {
    return _store().getInt(modePrefix(modeG, difficultyG) + keys::currentLevelSuffix, kFirstLevel);
}

// The level number is not passed on: the play scene reads the stored level.
void Config::loadLevel(int /*levelNum*/) {
    // The scale goes back to 1 before the load, so a paused or slowed game does not carry over
    // into the scene; without a current engine the step is skipped.
    if (Engine* engine = Engine::current()) engine->setTimeScale(1);
    loadScene("Main");
}

void Config::reloadLevel() { loadLevel(getCurrentLevel()); }

void Config::loadCurrentLevel() { reloadLevel(); }

}  // namespace tw
