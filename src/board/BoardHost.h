#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "board/BoardTypes.h"
#include "board/PicItemLook.h"
#include "board/rules/BoardGrid.h"
#include "board/rules/LevelInfo.h"

namespace tw {

// Everything the board reaches outside itself. The play scene implements it over the level
// controller, Config, the sound controller, the effect manager and the engine; NullBoardHost
// is the do-nothing twin for tools and benchmarks. All calls come from the main loop.
class BoardHost : public LevelInfo {
public:
    // --- level controller (GameManager) ---
    // isPausingGame: while true the board reads no input.
    virtual bool isPausing() = 0;
    // Number of picture kinds of this level; read once at board start.
    virtual int getMaxPic() = 0;
    // Challenge and battle play: the shape grid of the current level (1 = tile cell), sized
    // rows x cols (the board's size); normally PicBoardChallenge::generatePicInfos(rows, cols).
    virtual BoardGrid generateChallengePicInfos(int rows, int cols) = 0;
    // One pair was removed.
    virtual void scoreUp() = 0;
    // The board is empty outside battle play: called as outOfTime(true, true).
    virtual void outOfTime(bool isWin, bool saveMeForever) = 0;
    // The board is empty in battle play.
    virtual void processEndBattle() = 0;

    // --- Config ---
    // Experience for one pair: Config.addExp(Config.expMoveBonus[Config.gameDifficulty]).
    virtual void addMoveExp() = 0;
    // Name of the picture collection in use (Config.getCurrentCollection()), e.g. "animal2".
    virtual std::string getCurrentCollection() = 0;

    // --- play sounds (PlaySound) ---
    virtual void playTouch() = 0;
    virtual void playClickOut() = 0;
    virtual void playCatchedGold() = 0;
    virtual void playCollectDiamond() = 0;

    // --- effects (EffectManager) ---
    // EffectManager.showHiddenEffect(pos): a short effect at pos, gone after 3 s.
    virtual void showHiddenEffect(WorldPoint pos) = 0;

    // --- scene objects ---
    // A new tile object from the tile template at pos, drawn tileScale x the cell pitch.
    // The board owns the returned look and destroys it with the tile; null means "no visuals".
    virtual std::unique_ptr<PicItemLook> createPicItemLook(WorldPoint pos, float tileScale) = 0;
    // A new line object from the line template, lineWidth world units wide, initially hidden
    // or not (the board hides it at once). Null means "no visuals".
    virtual std::unique_ptr<LineLook> createLineLook(float lineWidth) = 0;

    // --- game time ---
    // Run fn once after the given seconds of game time (scaled by the global time scale, so it
    // waits while the game is paused). The board guards its own lifetime inside fn.
    virtual void after(float seconds, std::function<void()> fn) = 0;

    // --- pointer ---
    // The tap of this frame in world coordinates, if any: on touch screens a touch that has just
    // ended, on desktops the primary mouse button going down this frame. Asked at most once a
    // frame and not at all while paused; a tap nobody asked for is dropped with its frame.
    virtual std::optional<WorldPoint> takeTap() = 0;
    // Hit test at (pos.x, pos.y) along the camera's forward axis: the look of the visible
    // tile object hit, when the object carries the tag "picitem"; otherwise null.
    virtual PicItemLook* hitTestPicItem(WorldPoint pos) = 0;
};

}  // namespace tw
