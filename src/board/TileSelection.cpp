/*
 * Turns taps into matches and shows what each match does. The first tap on a visible tile is kept
 * in _previousPic; a tap on another cell sends both cells to _processMatch, which tryMatch enters
 * directly. There matchStep decides and updates the grid first, and its result in _step then
 * drives the line, the slides, the sounds and the end of the board. _maps is shared: it holds the
 * drawn path first and the next move's path afterwards.
 */
#include <spdlog/spdlog.h>

#include <algorithm>

#include "board/PicBoard.h"
#include "board/rules/GameMode.h"
#include "board/rules/MatchStep.h"

namespace tw {

namespace {

// Both the line and the deferred _removeEffectSelectedPic use this delay.
constexpr float kLineSeconds = 0.5f;

}  // namespace

void PicBoard::_processTouch(WorldPoint pos) {
    PicItemLook* hit = _host.hitTestPicItem(pos);
    if (!hit) return;
    PicItem* t = _picForLook(hit);
    // Hidden tiles stand for empty cells and cannot be picked, whatever the hit test says.
    if (!t || !t->isVisible()) return;

    if (!_previousPic) {
        _previousPic = t;
        t->setSelected();
        _host.playTouch();
        return;
    }
    PicItem* a = _previousPic;
    // A second tap on the selected tile leaves it selected. Cells are compared, not pointers.
    if (t->_x == a->_x && t->_y == a->_y) return;

    // On success _processMatch clears _previousPic itself, so only a failed pair is reset here.
    if (!_processMatch(a->_x, a->_y, t->_x, t->_y)) {
        a->setNoSelected();
        _previousPic = nullptr;
        // Both tiles flash and settle back to rest on their own.
        for (PicItem* p : {a, t})
            if (p->look()) p->look()->playAnimation("PicWrong");
        _host.playClickOut();
    }
}

bool PicBoard::tryMatch(int x1, int y1, int x2, int y2) { return _processMatch(x1, y1, x2, y2); }

bool PicBoard::_processMatch(int ax, int ay, int tx, int ty) {
    // The step checks the pair itself and changes nothing when it cannot be joined.
    const GameMode mode = _host.getGameMode();
    MatchResult& step = _step;
    if (!matchStep(_picInfos, mode, levelIndex, ax, ay, tx, ty, _random.generator(), step)) return false;

    PicItem* a = picAt(ax, ay);
    PicItem* t = picAt(tx, ty);

    // Placed before _showSlides, which may hide these tiles or load other pictures into them. A
    // cell without a PicItem uses its computed position.
    _host.showHiddenEffect(a ? a->getPosition() : _convertXYtoPos(ax, ay));
    _host.showHiddenEffect(t ? t->getPosition() : _convertXYtoPos(tx, ty));

    // Kept for _removeEffectSelectedPic, which runs after _previousPic has been cleared.
    _noSelectedPic = a;
    if (a) a->setNoSelected();
    _after(kLineSeconds, &PicBoard::_removeEffectSelectedPic);

    _maps.swap(step.path);  // swapped, not copied: the step keeps the old buffer for the next pair
    // Must run before the next move's path is swapped into _maps below, or the line would join the
    // wrong tiles.
    _processDrawLine();

    _showSlides(step.slides, {step.first, step.second});
    if (step.mixed) _refreshPics();
    // From here _maps and _availableMatch describe a move still open on the board, not the pair
    // just removed.
    if (step.move) {
        _maps.swap(step.move->path);
        _availableMatch.assign({step.move->first, step.move->second});
        _isLastHelpSearchShown = false;
    }

    _previousPic = nullptr;

    _host.playCatchedGold();
    _host.addMoveExp();
    _host.scoreUp();

    // A reshuffle takes precedence: boardEmpty is looked at only when the step did not reshuffle.
    if (step.reshuffled) {
        if (!step.move) spdlog::warn("board: no two tiles share a kind; nothing to reshuffle");
        _refreshPics();
        for (int x = 0; x < _rows; ++x)
            for (int y = 0; y < _cols; ++y)
                if (_picInfos(x, y) != 0)
                    if (PicItem* p = picAt(x, y); p && p->look()) p->look()->playAnimation("PicShuffle");
        _host.playCollectDiamond();
    } else if (step.boardEmpty) {
        if (mode == GameMode::battle)
            _host.processEndBattle();
        else
            _host.outOfTime(true, true);
    }
    return true;
}

// A path of n points has n - 1 segments, so four points need three lines. Fewer than two points
// draw nothing, and segments beyond the available lines are dropped.
void PicBoard::_processDrawLine() {
    const size_t points = _maps.size();
    if (points < 2) return;
    const size_t segments = std::min<size_t>(points - 1, _lineRenders.size());
    for (size_t k = 0; k < segments; ++k) {
        LineLook* line = _lineRenders[k].get();
        if (!line) continue;
        line->setPoints(_convertXYtoPos(static_cast<int>(_maps[k].x), static_cast<int>(_maps[k].y)),
                        _convertXYtoPos(static_cast<int>(_maps[k + 1].x), static_cast<int>(_maps[k + 1].y)));
        line->setVisible(true);
    }
    _after(kLineSeconds, &PicBoard::_hideLineConnect);
}

void PicBoard::_setUpLineRenders() {
    for (auto& line : _lineRenders) line = _host.createLineLook(lineWidth);
    _hideLineConnect();
}

void PicBoard::_hideLineConnect() {
    for (auto& line : _lineRenders)
        if (line) line->setVisible(false);
}

void PicBoard::_removeEffectSelectedPic() {
    if (_noSelectedPic) _noSelectedPic->setNoSelected();
}

}  // namespace tw
