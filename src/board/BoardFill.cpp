/*
 * Fills the board: deals kinds in pairs over the inner cells, creates the tile objects, and later
 * reshuffles them or points out a move. _picInfos holds the kind in a cell and _pics the object
 * standing there, so after the grid changes the objects must be brought in line by _initPics or
 * _refreshPics. Dealing and reshuffling repeat until _checkAvailable finds a move, and the pair it
 * stores is what showHelpSearch marks.
 */
#include <spdlog/spdlog.h>

#include <algorithm>

#include "board/ConnectionSearch.h"
#include "board/PicBoard.h"

namespace tw {

void PicBoard::_initPicInfo() {
    // A deal without a move is never kept: deal again (the shape too) until one exists.
    for (;;) {
        // Modes 2 and 3 deal onto a shape supplied by the host; other modes fill the whole inner
        // area.
        const int mode = _host.getGameMode();
        if (mode == 2 || mode == 3)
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
    std::vector<int> cells;
    cells.reserve(static_cast<size_t>(_rows * _cols));
    // The outer ring stays 0. A 10 x 16 board gives 8 x 14 = 112 cells, starting at index 1 * 16 +
    // 1 = 17.
    for (int x = 1; x <= _rows - 2; ++x)
        for (int y = 1; y <= _cols - 2; ++y) cells.push_back(x * _cols + y);
    _dealPairs(cells);
}

void PicBoard::_initPicInfoChallengeMode() {
    const BoardGrid shape = _host.generateChallengePicInfos(_rows, _cols);
    if (shape.rows() != _rows || shape.cols() != _cols)
        spdlog::warn("board: challenge shape is {} x {}, the board {} x {}; using the overlap", shape.rows(),
                     shape.cols(), _rows, _cols);
    _picInfos = BoardGrid(_rows, _cols);
    std::vector<int> cells;
    cells.reserve(static_cast<size_t>(_rows * _cols));
    // Only inner cells can hold tiles; a shape cell on the ring is ignored.
    for (int x = 1; x <= _rows - 2; ++x)
        for (int y = 1; y <= _cols - 2; ++y)
            if (shape.inside(x, y) && shape(x, y) > 0) cells.push_back(x * _cols + y);

    // Kinds are dealt in pairs, so an odd count would leave a tile without a partner. The first
    // free inner cell in row order is added.
    if (cells.size() % 2 != 0) {
        for (int x = 1; x <= _rows - 2 && cells.size() % 2 != 0; ++x)
            for (int y = 1; y <= _cols - 2; ++y) {
                const int idx = x * _cols + y;
                // The scan above collected the indices in ascending order, which binary_search
                // relies on and the insertion at lower_bound preserves. With 16 columns, cells 17,
                // 18 and 20 gain 19.
                if (!std::binary_search(cells.begin(), cells.end(), idx)) {
                    cells.insert(std::lower_bound(cells.begin(), cells.end(), idx), idx);
                    break;
                }
            }
    }
    _dealPairs(cells);
}

void PicBoard::_dealPairs(const std::vector<int>& cellIndices) {
    const int n = static_cast<int>(cellIndices.size());
    std::vector<int32_t> deal(static_cast<size_t>(n));
    // Neighbouring entries share a kind and the kinds wrap after _maxPic, which must not be 0.
    // With _maxPic 3 and 8 cells the list is 1 1 2 2 3 3 1 1.
    for (int e = 0; e < n; ++e) deal[static_cast<size_t>(e)] = (e / 2) % _maxPic + 1;
    // Swapping changes just the order, so the number of tiles of a kind stays even after the
    // shuffle.
    for (int i = 0; i < n; ++i) {
        const int j = _random.range(0, n);
        std::swap(deal[static_cast<size_t>(i)], deal[static_cast<size_t>(j)]);
    }
    // cellIndices is in row-major order, so entries are laid out row by row.
    for (int e = 0; e < n; ++e)
        _picInfos.cell(cellIndices[static_cast<size_t>(e)]) = deal[static_cast<size_t>(e)];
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
    GridPoint a, b;
    // The stored pair is replaced, and the hint made new again, only when a move is found.
    if (!findAvailableMatch(_picInfos, &a, &b, &_maps)) return false;
    _availableMatch.assign({a, b});
    _isLastHelpSearchShown = false;
    return true;
}

void PicBoard::_refreshPicInfo() {
    std::vector<int> cells;
    for (int x = 0; x < _rows; ++x)
        for (int y = 0; y < _cols; ++y)
            if (_picInfos(x, y) != 0) cells.push_back(x * _cols + y);

    // Some kind must have two tiles, or no order of the kinds has a move.
    std::vector<int32_t> kinds;
    for (int c : cells) kinds.push_back(_picInfos.cell(c));
    std::sort(kinds.begin(), kinds.end());
    if (std::adjacent_find(kinds.begin(), kinds.end()) == kinds.end()) {
        spdlog::warn("board: no two tiles share a kind; nothing to reshuffle");
        return;
    }

    const int n = static_cast<int>(cells.size());
    // Values are swapped only between cells that already hold a tile, so the outline of the board
    // and the number of tiles of a kind do not change.
    do {
        for (int i = 0; i < n; ++i) {
            const int j = _random.range(0, n);
            if (j != i)
                std::swap(_picInfos.cell(cells[static_cast<size_t>(i)]),
                          _picInfos.cell(cells[static_cast<size_t>(j)]));
        }
    } while (!_checkAvailable());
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

bool PicBoard::_isRemainPics() const {
    for (int x = 1; x <= _rows - 2; ++x)
        for (int y = 1; y <= _cols - 2; ++y)
            if (_picInfos(x, y) != 0) return true;
    return false;
}

// Marks both tiles of the stored move on each call, but returns true just the first time after
// _checkAvailable stored a pair, so a caller can tell a new hint from a repeated one.
bool PicBoard::showHelpSearch() {
    if (_availableMatch.size() < 2) return false;
    for (size_t i = 0; i < 2; ++i) {
        const int x = static_cast<int>(_availableMatch[i].x);
        const int y = static_cast<int>(_availableMatch[i].y);
        if (_picInfos.inside(x, y))
            if (PicItem* p = picAt(x, y)) p->setSelected();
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
