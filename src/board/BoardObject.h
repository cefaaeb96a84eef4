#pragma once
#include <memory>
#include <optional>
#include <string>

#include "board/BoardHost.h"
#include "board/PicBoard.h"
#include "board/rules/BoardSceneData.h"
#include "board/rules/PicBoardChallenge.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/SingleInstance.h"

namespace tw {

// The scene object that hosts the board (PicBoard.instance): it owns the PicBoard and serves
// its host over the engine (tile and line objects from templates, game-time timers, the
// pointer through screen-to-world and the hit test by tag), over the registered BoardListener
// and EffectManager (each null-checked: a scene without them still plays).
//
// Props: "layout" (1, 2 or 3: the board.json layout; default by screen aspect),
// "picItemPrefab" ("PicItem"), "lineRenderPrefab" ("LineRender"), "tallTop" and
// "tallBottom" (canvas reference pixels the HUD keeps above and below a turned board).
//
// The view follows the screen every frame: upright at an aspect of 1 and wider (after a
// resize, the data's layout for the new aspect), turned a quarter below it, filling the
// screen between the HUD's bands.
class BoardObject : public SingleInstance<BoardObject>, public BoardHost {
public:
    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

    // Layout to use instead of the props' one; call before the first frame.
    void setLayout(const BoardTemplate& layout) { _layout = layout; }
    // Deal, reshuffle and mix from a stream of this seed instead of the app's; before the first frame.
    void useDealSeed(uint64_t seed) { _ownRandom = std::make_unique<Random>(seed); }
    PicBoard* board() const { return _board.get(); }
    // The world position of a cell's visible tile, if one stands there.
    std::optional<Vec2> tilePosition(int row, int col) const;

    // --- BoardHost
    GameMode getGameMode() const override;
    int getGameDifficulty() const override;
    int getCurrentLevel() const override;
    bool isPausing() override;
    int getMaxPic() override;
    BoardGrid generateChallengePicInfos(int rows, int cols) override;
    void scoreUp() override;
    void outOfTime(bool isWin, bool saveMeForever) override;
    void processEndBattle() override;
    void addMoveExp() override;
    std::string getCurrentCollection() override;
    void playTouch() override;
    void playClickOut() override;
    void playCatchedGold() override;
    void playCollectDiamond() override;
    void showHiddenEffect(WorldPoint pos) override;
    std::unique_ptr<PicItemLook> createPicItemLook(WorldPoint pos, float tileScale) override;
    std::unique_ptr<LineLook> createLineLook(float lineWidth) override;
    void after(float seconds, std::function<void()> fn) override;
    std::optional<WorldPoint> takeTap() override;
    PicItemLook* hitTestPicItem(WorldPoint pos) override;

    std::string picItemPrefab = "PicItem";
    std::string lineRenderPrefab = "LineRender";
    float tallTop = 150;
    float tallBottom = 40;

private:
    // The view the screen asks for now.
    BoardView _wantedView() const;

    std::optional<BoardTemplate> _layout;
    bool _layoutFromData = false;  // the start layout is one of board.json's: resizes pick another
    std::unique_ptr<PicBoard> _board;
    std::unique_ptr<Random> _ownRandom;
    std::unique_ptr<PicBoardChallenge> _ownChallenge;
    const BoardSceneData* _data = nullptr;  // shared, parsed once per run
};

}  // namespace tw
