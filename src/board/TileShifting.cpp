#include "board/rules/TileShifting.h"

#include "board/PicBoard.h"

namespace tw {

namespace {

// Long enough to be seen as a slide, short enough not to hold the player up: taps are taken on
// the new cells at once.
constexpr float kSlideSeconds = 0.2f;

}  // namespace

void PicBoard::_showSlides(const std::vector<Slide>& slides, std::initializer_list<GridPoint> emptied) {
    // The grid has already moved; the tile objects follow in the rule's order, and every cell the
    // step emptied hides its object at the end.
    for (const Slide& s : slides) {
        const int tx = static_cast<int>(s.to.x), ty = static_cast<int>(s.to.y);
        if (PicItem* p = picAt(tx, ty)) {
            p->setVisible(true);
            p->loadPic(s.kind, tx, ty);
            // Drawn from the cell it left, so the eye follows the slide.
            const WorldPoint from = _convertXYtoPos(static_cast<int>(s.from.x), static_cast<int>(s.from.y));
            const WorldPoint to = _convertXYtoPos(tx, ty);
            if (p->look()) p->look()->slideFrom(WorldPoint{from.x - to.x, from.y - to.y}, kSlideSeconds);
        }
        if (s.move == ShiftMove::rowFromCentre || s.move == ShiftMove::colFromCentre) _idleCell(tx, ty);
    }
    const auto hideIfEmpty = [this](GridPoint c) {
        const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
        if (_picInfos(x, y) == 0) _hideCell(x, y);
    };
    for (GridPoint c : emptied) hideIfEmpty(c);
    for (const Slide& s : slides) hideIfEmpty(s.from);
}

void PicBoard::_levelReposition(int x, int y, int moveMode) {
    std::vector<Slide> slides;
    shiftCell(_picInfos, x, y, static_cast<ShiftMove>(moveMode), &slides);
    _showSlides(slides, {GridPoint{static_cast<float>(x), static_cast<float>(y)}});
}

void PicBoard::_levelRepositions(int x1, int y1, int x2, int y2) {
    if (levelIndex == kReshuffleRule) {
        _mixPicInfoAndPics();
        return;
    }
    std::vector<Slide> slides;
    shiftAfterMatch(_picInfos, levelIndex, x1, y1, x2, y2, &slides);
    _showSlides(slides, {GridPoint{static_cast<float>(x1), static_cast<float>(y1)},
                         GridPoint{static_cast<float>(x2), static_cast<float>(y2)}});
}

}  // namespace tw
