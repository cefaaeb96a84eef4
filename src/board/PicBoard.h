#pragma once
#include <array>
#include <memory>
#include <vector>

#include "board/BoardHost.h"
#include "board/BoardTypes.h"
#include "board/BoardView.h"
#include "board/PicItem.h"
#include "board/rules/BoardGrid.h"
#include "board/rules/BoardSceneData.h"
#include "board/rules/ConnectionSearch.h"
#include "board/rules/MatchStep.h"
#include "board/rules/TileShifting.h"
#include "engine/Random.h"

namespace tw {

// The board of one level: the grid, dealing, hint and reshuffle, shifting after a match, tap
// handling and the connection line. Engine-agnostic: everything outside goes through BoardHost.
//
// Use: PicBoard board(layout, host, random); board.start(); then board.update() every frame.
// Fields are public so that tests and tools read the model directly (_picInfos, _maps, ...).
class PicBoard {
public:
    PicBoard(const BoardTemplate& layout, BoardHost& host, Random& random);
    ~PicBoard();
    PicBoard(const PicBoard&) = delete;
    PicBoard& operator=(const PicBoard&) = delete;

    // Board start: _maxPic from the host, _initPicInfo(), _initPics(), _setUpLineRenders(),
    // then levelIndex from the current level.
    void start();
    // Per-frame step: unless the host pauses, hands this frame's tap to _processTouch.
    void update();

    // Where cells stand on the screen; setView moves the tiles there (a window that changed
    // shape, or a tall screen's turned board). The grid is not touched.
    const BoardView& view() const { return _view; }
    void setView(const BoardView& view);

    int getRows() const { return _rows; }
    int getCols() const { return _cols; }
    // World position of the centre of cell (passX = row, passY = column), through the view.
    WorldPoint _convertXYtoPos(int passX, int passY) const;
    // The tile object of a cell (null for ring cells and cells empty at the start).
    PicItem* picAt(int x, int y) const { return _pics[static_cast<size_t>(x * _cols + y)]; }
    // Shifting rule of a level: the level up to 16, then level mod 16 with 0 giving 1.
    static int levelIndexForLevel(int level) { return shiftRuleForLevel(level); }

    // --- connection search (see ConnectionSearch.h) ---
    bool _checkPicMatch(int x1, int y1, int x2, int y2);
    bool _checkPicMatchX(int x, int y1, int y2) const;
    bool _checkPicMatchY(int y, int x1, int x2) const;
    bool _checkNoPicInLineX(int x, int y1, int y2) const;
    bool _checkNoPicInLineY(int y, int x1, int x2) const;

    // --- filling, hint and reshuffle ---
    void _initPicInfo();
    void _initPicInfoClassicMode();
    void _initPicInfoChallengeMode();
    void _initPics();
    // Any-move search; on success stores the pair in _availableMatch and clears
    // _isLastHelpSearchShown.
    bool _checkAvailable();
    // Reshuffles kinds among the occupied cells until a move exists.
    void _refreshPicInfo();
    // Every occupied cell's tile shows its kind again.
    void _refreshPics();
    void _mixPicInfoAndPics();
    bool _isRemainPics() const;
    // Hint: gives the stored pair the selected look; true only the first time it is shown.
    bool showHelpSearch();
    // Every tile reloads its picture, the k-th occupied cell after k x 10 ms.
    void reloadPics();
    void setUpBoardGUI();

    // --- shifting after a match ---
    void _levelRepositions(int x1, int y1, int x2, int y2);
    void _levelReposition(int x, int y, int moveMode);

    // --- selection and line ---
    void _processTouch(WorldPoint pos);
    void _processDrawLine();
    void _setUpLineRenders();
    void _hideLineConnect();
    void _removeEffectSelectedPic();

    // The match step for two cells, as if (x1, y1) was tapped first and (x2, y2) second, for
    // bots and tools: false (nothing changes) when the cells cannot be joined. Clears the
    // selection on success, as a tapped match does.
    bool tryMatch(int x1, int y1, int x2, int y2);
    // Replaces the grid (same size; ring cells are cleared) and the tile objects, clears the
    // selection and runs the any-move search: a test fixture or a restored board.
    void loadPicInfos(const BoardGrid& grid);

    // Grid (cell (x, y): x = row, y = column).
    int _rows = 0;
    int _cols = 0;
    BoardGrid _picInfos;
    std::vector<GridPoint> _maps;
    std::vector<GridPoint> _availableMatch;
    bool _isLastHelpSearchShown = false;
    int _maxPic = 0;
    int levelIndex = 1;
    float boardLeft = 0;
    float boardTop = 0;
    float boardItemDistanceX = 1;
    float boardItemDistanceY = 1;
    float tileScale = 1;
    float lineWidth = 1;

    // Selection.
    PicItem* _previousPic = nullptr;
    PicItem* _noSelectedPic = nullptr;
    WorldPoint _touchPosWorld;
    std::array<std::unique_ptr<LineLook>, 3> _lineRenders;

private:
    void _storeMove(const JoinablePair& pair);
    void _showSlides(const std::vector<Slide>& slides, std::initializer_list<GridPoint> emptied);
    // Flies each reshuffled tile from its old cell; popStill also pops the tiles that stayed.
    void _showShuffle(const std::vector<Slide>& moves, bool popStill);
    // One match step and its effects; false (nothing changes) when the pair cannot be joined.
    bool _processMatch(int ax, int ay, int tx, int ty);
    void _showCell(int x, int y);
    void _hideCell(int x, int y);
    void _idleCell(int x, int y);
    PicItem* _picForLook(const PicItemLook* look) const;
    void _after(float seconds, void (PicBoard::*step)());

    BoardHost& _host;
    Random& _random;
    BoardView _view;
    MatchResult _step;             // the last match step, kept so its buffers are reused
public:
    // The last pair removed (its cells stay valid until the next match).
    const MatchResult& lastMatch() const { return _step; }
private:
    std::vector<Slide> _shuffled;  // the last reshuffle outside a match step
    std::vector<std::unique_ptr<PicItem>> _ownedPics;
    std::vector<PicItem*> _pics;
    // Delayed steps hold a weak reference, so a step due after the board is gone does nothing.
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};

}  // namespace tw
