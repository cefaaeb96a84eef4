/*
 * Connects the board to the running level: its questions are answered from Config and GameManager,
 * and its events are passed on to GameManager, Config or the sounds. It keeps no state beyond the
 * reference to the game, which owns it and so outlives it.
 */
#include "play/LevelBoardListener.h"

#include "menus/PlaySound.h"
#include "play/GameManager.h"
#include "state/Config.h"

namespace tw {

GameMode LevelBoardListener::gameMode() const { return Config::gameMode; }
int LevelBoardListener::gameDifficulty() const { return Config::gameDifficulty; }
int LevelBoardListener::currentLevel() const { return Config::getCurrentLevel(); }
// The battle's start countdown takes no pairs: the record starts when it ends.
bool LevelBoardListener::isPausing() { return _game.isPausing() || _game.isBattleStarting(); }
int LevelBoardListener::maxPic() { return _game.getMaxPic(); }
BoardGrid LevelBoardListener::challengeShape(int rows, int cols) {
    return _game.generateChallengePicInfos(rows, cols);
}
std::string LevelBoardListener::collection() { return Config::getCurrentCollection(); }
// Phones act when the finger lifts, other platforms on the press.
bool LevelBoardListener::tapsOnRelease() { return Config::isAndroid() || Config::isIOS(); }

void LevelBoardListener::scoreUp() { _game.scoreUp(); }
void LevelBoardListener::boardEmpty(bool battle) {
    if (battle)
        _game.processEndBattle();
    else
        _game.outOfTime(true, true);
}
// The amount depends on the difficulty alone.
void LevelBoardListener::addMoveExp() { Config::addExp(Config::expMoveBonusAt(Config::gameDifficulty)); }

// Without a PlaySound object the sound calls do nothing.
void LevelBoardListener::playTouch() {
    if (PlaySound::instance) PlaySound::instance->playTouch();
}
void LevelBoardListener::playClickOut() {
    if (PlaySound::instance) PlaySound::instance->playClickOut();
}
void LevelBoardListener::playCatchedGold() {
    if (PlaySound::instance) PlaySound::instance->playCatchedGold();
}
void LevelBoardListener::playCollectDiamond() {
    if (PlaySound::instance) PlaySound::instance->playCollectDiamond();
}

}  // namespace tw
