/*
 * Hosts a PicBoard in the scene and answers its calls for level data, sounds, effects, scene
 * objects and taps. Start settles the layout and the random source, creates the board, gives it a
 * view and only then starts it; each update renews the view before the board runs. Level calls go
 * to the current BoardListener, looked up anew on each call, with fallback values or no action
 * when there is none. Tiles and lines are nodes instantiated under this one, wrapped in looks that
 * the board owns.
 */
#include "board/BoardObject.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "board/BoardListener.h"
#include "board/BoardSceneDataCache.h"
#include "board/EffectManager.h"
#include "board/PicItemObject.h"
#include "engine/Engine.h"
#include "engine/Interfaces.h"
#include "engine/Services.h"

namespace tw {

namespace {
// The running level's, or null (engine/Interfaces.h).
BoardListener* listener() { return findInterface<BoardListener>(); }
}  // namespace

TW_REGISTER_CONTROLLER(BoardObject);

void BoardObject::awake() {
    const auto& p = props();
    picItemPrefab = p.value("picItemPrefab", picItemPrefab);
    lineRenderPrefab = p.value("lineRenderPrefab", lineRenderPrefab);
    // A value that is no number leaves the default, and a negative one becomes 0, so a band cannot
    // enlarge the board's area.
    if (auto it = p.find("tallTop"); it != p.end() && it->is_number()) tallTop = std::max(0.0f, it->get<float>());
    if (auto it = p.find("tallBottom"); it != p.end() && it->is_number())
        tallBottom = std::max(0.0f, it->get<float>());
}

void BoardObject::start() {
    // A layout already present is kept; the props and the screen shape are used only when there is
    // none.
    if (!_layout) {
        _data = sharedBoardSceneData();
        int layout = props().value("layout", selectBoardLayout(engine().aspect()));
        // Layouts are numbered from 1 to 3 in the props, one above their index. Any other number
        // falls back to the choice by screen shape.
        if (layout < 1 || layout > 3) layout = selectBoardLayout(engine().aspect());
        _layout = _data ? _data->layouts[static_cast<size_t>(layout - 1)] : BoardTemplate{};
    }
    if (!_data) _data = sharedBoardSceneData();
    if (_data) {
        // The layout is held as a copy, so its origin is found by comparing values. A match with
        // any shared layout lets _wantedView switch layouts as the aspect changes; a layout of its
        // own stays fixed.
        const auto same = [this](const BoardTemplate& t) {
            return t._rows == _layout->_rows && t._cols == _layout->_cols && t.boardLeft == _layout->boardLeft &&
                   t.boardTop == _layout->boardTop && t.boardItemDistanceX == _layout->boardItemDistanceX &&
                   t.boardItemDistanceY == _layout->boardItemDistanceY && t.tileScale == _layout->tileScale &&
                   t.lineWidth == _layout->lineWidth;
        };
        _layoutFromData = std::any_of(_data->layouts.begin(), _data->layouts.end(), same);
    }
    // A fixed seed only where the app wired no seeded source (a bare scene in a tool).
    if (!Services::random && !_ownRandom) {
        spdlog::error("board: no random source is wired; dealing with seed 0");
        _ownRandom = std::make_unique<Random>(0);
    }
    // A source of its own takes precedence over the shared one.
    Random& random = _ownRandom ? *_ownRandom : *Services::random;
    _board = std::make_unique<PicBoard>(*_layout, *this, random);
    // The view must be in place before the start, because tiles created from then on take their
    // size from the board's view.
    _board->setView(_wantedView());
    _board->start();
}

void BoardObject::update(float) {
    if (!_board) return;
    // Renewed each frame, so the board follows a resized or turned window.
    _board->setView(_wantedView());
    _board->update();
}

BoardView BoardObject::_wantedView() const {
    const Camera& cam = scene().camera();
    // Wide and square screens use an upright board; only taller ones go on to the turned view.
    if (cam.aspect() >= 1) {
        if (_layoutFromData && _data) return BoardView::upright(_data->layoutForAspect(cam.aspect()));
        return BoardView::upright(*_layout);
    }
    // The HUD's bands are in canvas pixels; the board lives in world units.
    const float ppu = cam.pixelsPerUnit();
    // With a canvas scale of 2 and 100 pixels per unit, a band of 150 canvas pixels takes 3 world
    // units.
    const float perRef = ppu > 0 ? scene().canvasScale() / ppu : 1;
    const float top = tallTop * perRef, bottom = tallBottom * perRef;
    const Vec2 c = cam.center();
    // At least one unit of height remains, even when the bands together are taller than the view.
    const Vec2 size{cam.viewWidth(), std::max(1.0f, cam.viewHeight() - top - bottom)};
    // The centre moves by half the difference of the bands: 3 units at the top and 1 at the bottom
    // put it 1 unit lower, in the middle of the free area.
    return BoardView::turnedToFit(*_layout, Vec2{c.x, c.y + (bottom - top) * 0.5f}, size);
}

void BoardObject::onDestroy() {
    // Tile and line looks destroy their objects while those still exist.
    _board.reset();
}

std::optional<Vec2> BoardObject::tilePosition(int row, int col) const {
    if (!_board || row < 0 || col < 0 || row >= _board->getRows() || col >= _board->getCols())
        return std::nullopt;
    PicItem* p = _board->picAt(row, col);
    // A position is given only for a tile that is shown and whose cell still holds a kind.
    if (!p || !p->isVisible() || _board->_picInfos(row, col) == 0) return std::nullopt;
    WorldPoint w = p->getPosition();
    return Vec2{w.x, w.y};
}

// ---- level

GameMode BoardObject::getGameMode() const { return listener() ? listener()->gameMode() : GameMode::classic; }
int BoardObject::getGameDifficulty() const { return listener() ? listener()->gameDifficulty() : 0; }
int BoardObject::getCurrentLevel() const { return listener() ? listener()->currentLevel() : 1; }

bool BoardObject::isPausing() { return listener() && listener()->isPausing(); }

int BoardObject::getMaxPic() { return listener() ? listener()->maxPic() : 20; }

BoardGrid BoardObject::generateChallengePicInfos(int rows, int cols) {
    if (BoardListener* l = listener()) return l->challengeShape(rows, cols);
    // Without a listener the object makes its own challenge generator on first use and keeps it
    // for later calls.
    if (!_ownChallenge) {
        if (!_data) _data = sharedBoardSceneData();
        _ownChallenge =
            std::make_unique<PicBoardChallenge>(_data ? _data->challenge : ChallengeTables{}, *this);
    }
    return _ownChallenge->generatePicInfos(rows, cols);
}

void BoardObject::scoreUp() {
    if (BoardListener* l = listener()) l->scoreUp();
}

// Both flags are ignored: this call itself means an empty board outside battle play, which the
// listener is told with false. The battle case arrives through processEndBattle.
void BoardObject::outOfTime(bool, bool) {
    if (BoardListener* l = listener()) l->boardEmpty(false);
}

void BoardObject::processEndBattle() {
    if (BoardListener* l = listener()) l->boardEmpty(true);
}

void BoardObject::addMoveExp() {
    if (BoardListener* l = listener()) l->addMoveExp();
}

std::string BoardObject::getCurrentCollection() {
    return listener() ? listener()->collection() : std::string("animal2");
}

// ---- sounds and effects

void BoardObject::playTouch() {
    if (BoardListener* l = listener()) l->playTouch();
}
void BoardObject::playClickOut() {
    if (BoardListener* l = listener()) l->playClickOut();
}
void BoardObject::playCatchedGold() {
    if (BoardListener* l = listener()) l->playCatchedGold();
}
void BoardObject::playCollectDiamond() {
    if (BoardListener* l = listener()) l->playCollectDiamond();
}

void BoardObject::showHiddenEffect(WorldPoint pos) {
    if (!EffectManager::instance) return;
    // Sized with the cells: a turned board on a phone has larger cells than its layout.
    float scale = 1;
    // A cell 1.5 high in the view against a layout pitch of 1 gives an effect 1.5 times as large.
    // The pitch may be negative, so its absolute value is used.
    if (_board && _layout && _layout->boardItemDistanceY != 0)
        scale = _board->view().cellSize().y / std::fabs(_layout->boardItemDistanceY);
    EffectManager::instance->showHiddenEffect(pos, scale);
}

// ---- scene objects

std::unique_ptr<PicItemLook> BoardObject::createPicItemLook(WorldPoint pos, float tileScale) {
    Node* n = scene().instantiate(picItemPrefab, {pos.x, pos.y}, &node());
    if (!n) return nullptr;
    // hitTestPicItem asks the scene for this tag, so a tile without it could not be tapped.
    n->setTag("picitem");
    // The template is one cell pitch of 1 x 1; the layout sets the pitch and the tile's share.
    const Vec2 cell = _board ? _board->view().cellSize() : BoardView::upright(*_layout).cellSize();
    // Read before the scale is changed, as the look is given the template's own scale.
    const Vec2 base = n->scale();
    // A template scale of 1, a cell of 1.2 x 1.5 and a tile scale of 0.9 give a tile of 1.08 x
    // 1.35.
    n->setScale(Vec2{base.x * cell.x * tileScale, base.y * cell.y * tileScale});
    return std::make_unique<PicItemObject>(*n, base);
}

std::unique_ptr<LineLook> BoardObject::createLineLook(float lineWidth) {
    Node* n = scene().instantiate(lineRenderPrefab, {0, 0}, &node());
    if (!n) return nullptr;
    n->setLineWidth(lineWidth);
    return std::make_unique<LineObject>(*n);
}

void BoardObject::after(float seconds, std::function<void()> fn) { invoke(seconds, std::move(fn)); }

// ---- pointer

std::optional<WorldPoint> BoardObject::takeTap() {
    Input& in = engine().input();
    // On a phone a tap counts when the finger lifts; on a desktop when the button goes down.
    const bool phone = listener() && listener()->tapsOnRelease();
    if (!(phone ? in.pointerWentUp() : in.pointerWentDown())) return std::nullopt;
    // The pointer is in screen pixels, while the board tests taps in world units.
    Vec2 w = scene().camera().screenToWorld(in.pointerScreen());
    return WorldPoint{w.x, w.y, 0};
}

PicItemLook* BoardObject::hitTestPicItem(WorldPoint pos) {
    Node* hit = scene().hitTest({pos.x, pos.y}, "picitem");
    if (!hit || !_board) return nullptr;
    // The scene returns a node but the board needs its look, so the tiles are searched for the one
    // that wraps this node. A tile without a look gives null from the cast and is passed over.
    for (int x = 0; x < _board->getRows(); ++x)
        for (int y = 0; y < _board->getCols(); ++y)
            if (PicItem* p = _board->picAt(x, y))
                if (auto* look = dynamic_cast<PicItemObject*>(p->look()); look && look->node() == hit)
                    return look;
    return nullptr;
}

}  // namespace tw
