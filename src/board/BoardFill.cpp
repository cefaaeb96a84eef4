#include <spdlog/spdlog.h>

#include <algorithm>

#include "board/PicBoard.h"
#include "board/rules/BoardDeal.h"
#include "board/rules/ConnectionSearch.h"
#include "board/rules/GameMode.h"

namespace tw {

void PicBoard::_initPicInfo() {
    // A deal without a move is never kept: deal again (the shape too) until one exists.
    for (;;) {
        if (playsShapes(_host.getGameMode()))
            _initPicInfoChallengeMode();
        else
            _initPicInfoClassicMode();

        int tiles = 0;
        for (int32_t k : _picInfos.cells()) tiles += k != 0;
        if (tiles < 2) {
            // Nothing to join, so no deal can ever have a move; stop instead of spinning.
            spdlog::error("board: the deal has {} tile(s); leaving the board as it is", tiles);
            return;
        }
        if (_checkAvailable()) return;
    }
}

void PicBoard::_initPicInfoClassicMode() {
    _picInfos = BoardGrid(_rows, _cols);
    dealPairs(_picInfos, classicDealCells(_rows, _cols), _maxPic, _random.generator());
}

void PicBoard::_initPicInfoChallengeMode() {
    const BoardGrid shape = _host.generateChallengePicInfos(_rows, _cols);
    if (shape.rows() != _rows || shape.cols() != _cols)
        spdlog::warn("board: challenge shape is {} x {}, the board {} x {}; using the overlap", shape.rows(),
                     shape.cols(), _rows, _cols);
    _picInfos = BoardGrid(_rows, _cols);
    dealPairs(_picInfos, shapeDealCells(shape, _rows, _cols), _maxPic, _random.generator());
}

void PicBoard::_initPics() {
    // The old objects go away with their references.
    _previousPic = nullptr;
    _noSelectedPic = nullptr;
    // This list owns the tiles, while _pics holds raw pointers to them, so both are emptied
    // together before new tiles are made.
    _ownedPics.clear();
    std::fill(_pics.begin(), _pics.end(), nullptr);
    for (int x = 1; x <= _rows - 2; ++x)
        for (int y = 1; y <= _cols - 2; ++y) {
            const int32_t kind = _picInfos(x, y);
            if (kind == 0) continue;
            const WorldPoint pos = _convertXYtoPos(x, y);
            auto item = std::make_unique<PicItem>(_host, _host.createPicItemLook(pos, tileScale), pos);
            item->loadPic(kind, x, y);
            // Indexed like the grid, so _pics must already have _rows * _cols entries; cells
            // without a tile stay null.
            _pics[static_cast<size_t>(x * _cols + y)] = item.get();
            _ownedPics.push_back(std::move(item));
        }
}

bool PicBoard::_checkAvailable() {
    // Straight into the stored path: this runs after every pair, so no copy.
    GridPoint a, b;
    // The stored pair is replaced, and the hint made new again, only when a move is found.
    if (!findAvailableMatch(_picInfos, &a, &b, &_maps)) return false;
    _availableMatch.assign({a, b});
    _isLastHelpSearchShown = false;
    return true;
}

void PicBoard::_storeMove(const JoinablePair& pair) {
    _maps.assign(pair.path.begin(), pair.path.end());
    _availableMatch.assign({pair.first, pair.second});
    _isLastHelpSearchShown = false;
}

void PicBoard::_refreshPicInfo() {
    // None only when no two tiles share a kind: then no order has a move.
    if (auto pair = reshuffleUntilMove(_picInfos, _random.generator()))
        _storeMove(*pair);
    else
        spdlog::warn("board: no two tiles share a kind; nothing to reshuffle");
}

// Gives the existing tile objects the kind now in their cell; the objects stay where they are,
// because a reshuffle moves just the grid values.
void PicBoard::_refreshPics() {
    for (int x = 0; x < _rows; ++x)
        for (int y = 0; y < _cols; ++y)
            if (_picInfos(x, y) != 0)
                if (PicItem* p = picAt(x, y)) p->loadPic(_picInfos(x, y), x, y);
}

void PicBoard::_mixPicInfoAndPics() {
    // A cleared board has nothing to shuffle.
    if (!_isRemainPics()) return;
    _refreshPicInfo();
    _refreshPics();
}

bool PicBoard::_isRemainPics() const { return hasInnerTiles(_picInfos); }

bool PicBoard::showHelpSearch() {
    if (_availableMatch.size() < 2) return false;
    for (size_t i = 0; i < 2; ++i) {
        const int x = static_cast<int>(_availableMatch[i].x);
        const int y = static_cast<int>(_availableMatch[i].y);
        // A look of its own, so that tapping a hinted tile shows the selection.
        if (_picInfos.inside(x, y))
            if (PicItem* p = picAt(x, y); p && p->look()) p->look()->playAnimation("PicHinted");
    }
    if (_isLastHelpSearchShown) return false;
    _isLastHelpSearchShown = true;
    return true;
}

void PicBoard::reloadPics() {
    int k = 0;
    for (int x = 0; x < _rows; ++x)
        for (int y = 0; y < _cols; ++y) {
            const int32_t kind = _picInfos(x, y);
            if (kind == 0) continue;
            // k counts tiles, not cells, so gaps in the board cause no pause: the first tile gets
            // delay 0 and the fiftieth 0.49.
            if (PicItem* p = picAt(x, y)) p->loadPicDelay(kind, x, y, static_cast<float>(k) * 0.01f);
            ++k;
        }
}

void PicBoard::setUpBoardGUI() {
    // The deal comes first, since _initPics reads the finished grid.
    _initPicInfo();
    _initPics();
}

}  // namespace tw
