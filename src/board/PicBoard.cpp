/*
 * Sets up a board, hands it taps, places its tiles and swaps its grid. start() must run before
 * update(): it deals kinds into _picInfos, then builds the tiles that picAt finds by cell. World
 * positions come from the view, so a new view moves tiles without changing the grid.
 */
#include "board/PicBoard.h"

#include <spdlog/spdlog.h>

#include "board/rules/ConnectionSearch.h"

namespace tw {

PicBoard::PicBoard(const BoardTemplate& layout, BoardHost& host, Random& random)
    : _rows(layout._rows),
      _cols(layout._cols),
      _picInfos(layout._rows, layout._cols),
      boardLeft(layout.boardLeft),
      boardTop(layout.boardTop),
      boardItemDistanceX(layout.boardItemDistanceX),
      boardItemDistanceY(layout.boardItemDistanceY),
      tileScale(layout.tileScale),
      lineWidth(layout.lineWidth),
      _host(host),
      _random(random),
      _view(BoardView::upright(layout)),
      _pics(static_cast<size_t>(_picInfos.rows()) * static_cast<size_t>(_picInfos.cols()), nullptr) {
    // picAt computes x * _cols + y into _pics, which is sized from the grid, so both counts are
    // taken from the grid as well.
    _rows = _picInfos.rows();
    _cols = _picInfos.cols();
}

PicBoard::~PicBoard() = default;

void PicBoard::start() {
    _maxPic = _host.getMaxPic();
    if (_maxPic < 1) {
        // Dealing cycles through kinds 1 ... _maxPic; fewer than one kind cannot be dealt.
        spdlog::warn("board: picture-kind count {} is below 1, dealing one kind", _maxPic);
        _maxPic = 1;
    }
    // Kinds come before tile objects, because a cell that is empty at this point gets no tile.
    _initPicInfo();
    _initPics();
    _setUpLineRenders();
    levelIndex = levelIndexForLevel(_host.getCurrentLevel());
}

void PicBoard::update() {
    // Returning before takeTap leaves a tap made during a pause with the host.
    if (_host.isPausing()) return;
    if (auto tap = _host.takeTap()) {
        _touchPosWorld = *tap;
        _processTouch(*tap);
    }
}

WorldPoint PicBoard::_convertXYtoPos(int passX, int passY) const {
    return _view.cellToWorld(passX, passY);
}

void PicBoard::setView(const BoardView& view) {
    // An unchanged view stops here, so repeated calls neither move tiles nor hide a line on show.
    if (view == _view) return;
    _view = view;
    boardLeft = view.first.x;
    boardTop = view.first.y;
    boardItemDistanceX = view.pitchX;
    boardItemDistanceY = view.pitchY;
    tileScale = view.tileScale;
    lineWidth = view.lineWidth;
    const Vec2 cell = view.cellSize();
    for (int x = 0; x < _rows; ++x)
        for (int y = 0; y < _cols; ++y)
            if (PicItem* p = picAt(x, y)) p->moveTo(_convertXYtoPos(x, y), cell.x * tileScale, cell.y * tileScale);
    // A line on show joined the old places.
    for (auto& line : _lineRenders)
        if (line) line->setWidth(lineWidth);
    _hideLineConnect();
}

bool PicBoard::_checkPicMatch(int x1, int y1, int x2, int y2) {
    return checkPicMatch(_picInfos, x1, y1, x2, y2, &_maps);
}
bool PicBoard::_checkPicMatchX(int x, int y1, int y2) const { return checkPicMatchX(_picInfos, x, y1, y2); }
bool PicBoard::_checkPicMatchY(int y, int x1, int x2) const { return checkPicMatchY(_picInfos, y, x1, x2); }
bool PicBoard::_checkNoPicInLineX(int x, int y1, int y2) const {
    return checkNoPicInLineX(_picInfos, x, y1, y2);
}
bool PicBoard::_checkNoPicInLineY(int y, int x1, int x2) const {
    return checkNoPicInLineY(_picInfos, y, x1, x2);
}

void PicBoard::loadPicInfos(const BoardGrid& grid) {
    for (int x = 0; x < _rows; ++x)
        for (int y = 0; y < _cols; ++y) {
            // On a 10 x 16 board, rows 0 and 9 and columns 0 and 15 become 0 whatever the source
            // holds, as do cells a smaller source lacks.
            const bool ring = x == 0 || y == 0 || x == _rows - 1 || y == _cols - 1;
            _picInfos(x, y) = (!ring && grid.inside(x, y)) ? grid(x, y) : 0;
        }
    // The selection points at tiles that _initPics replaces, so it is dropped first.
    _previousPic = nullptr;
    _noSelectedPic = nullptr;
    _initPics();
    // The stored hint pair belonged to the old grid. The result is ignored: a grid without a move
    // is not reshuffled here.
    _checkAvailable();
}

void PicBoard::_after(float seconds, void (PicBoard::*step)()) {
    std::weak_ptr<char> alive = _alive;
    _host.after(seconds, [this, alive, step] {
        // expired() reads the captured weak pointer, not the board, so the test works even when
        // this is no longer valid.
        if (!alive.expired()) (this->*step)();
    });
}

void PicBoard::_showCell(int x, int y) {
    if (PicItem* p = picAt(x, y)) {
        p->setVisible(true);
        p->loadPic(_picInfos(x, y), x, y);
    }
}

void PicBoard::_hideCell(int x, int y) {
    if (PicItem* p = picAt(x, y)) p->setVisible(false);
}

void PicBoard::_idleCell(int x, int y) {
    if (PicItem* p = picAt(x, y)) p->setNoSelected();
}

PicItem* PicBoard::_picForLook(const PicItemLook* look) const {
    // Tiles built without visuals have a null look, so a null argument would match the first of
    // them.
    for (const auto& p : _ownedPics)
        if (p->look() == look) return p.get();
    return nullptr;
}

}  // namespace tw
