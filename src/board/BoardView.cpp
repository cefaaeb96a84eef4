#include "board/BoardView.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// Ring cells when turned: just clear of a tile (0.48 of a pitch) and its line.
constexpr float kTurnedRing = 0.6f;
// Turned tiles leave less of a gap: the narrow screen's width goes to the pictures.
constexpr float kTurnedTileScale = 0.96f;

// Steps from cell 1 along an axis of n cells, the ring cells at `ring` steps outside.
float steps(int i, int n, float ring) {
    if (i <= 0) return -ring + static_cast<float>(i);
    if (i >= n - 1) return static_cast<float>(n - 3) + ring + static_cast<float>(i - (n - 1));
    return static_cast<float>(i - 1);
}

// The index along an axis of n cells for a step count, if within half a step of one.
std::optional<int> indexAt(float s, int n, float ring) {
    const float lastTile = static_cast<float>(n - 3);
    if (s >= -0.5f && s <= lastTile + 0.5f) return static_cast<int>(std::lround(s)) + 1;
    // A ring cell takes what lies beyond the outer tile, up to half a pitch past its place.
    if (s < -0.5f && s >= -ring - 0.5f) return 0;
    if (s > lastTile + 0.5f && s <= lastTile + ring + 0.5f) return n - 1;
    return std::nullopt;
}

}  // namespace

BoardView BoardView::upright(const BoardTemplate& l) {
    BoardView v;
    v.rows = l._rows;
    v.cols = l._cols;
    v.first = Vec2{l.boardLeft, l.boardTop};
    v.pitchX = l.boardItemDistanceX;
    v.pitchY = l.boardItemDistanceY;
    v.ring = 1;
    v.tileScale = l.tileScale;
    v.lineWidth = l.lineWidth;
    return v;
}

BoardView BoardView::turnedToFit(const BoardTemplate& l, Vec2 centre, Vec2 size) {
    BoardView v;
    v.rows = l._rows;
    v.cols = l._cols;
    v.turned = true;
    v.ring = kTurnedRing;
    v.tileScale = kTurnedTileScale;
    const float pitch0 = std::max(std::fabs(l.boardItemDistanceY), 1e-3f);
    const float linePerPitch = std::max(l.lineWidth, 0.0f) / pitch0;
    // Across: the rows' tiles, the two ring lines and half a line beyond each.
    const float across = static_cast<float>(v.rows - 3) + 2 * v.ring + linePerPitch;
    const float down = static_cast<float>(v.cols - 3) + 2 * v.ring + linePerPitch;
    const float p = std::max(1.0f, std::min(size.x / across, size.y / down));
    v.pitchX = v.pitchY = p;
    v.lineWidth = linePerPitch * p;
    // Cell (1, 1) is the top right tile.
    v.first = Vec2{centre.x + p * static_cast<float>(v.rows - 3) * 0.5f,
                   centre.y + p * static_cast<float>(v.cols - 3) * 0.5f};
    return v;
}

WorldPoint BoardView::cellToWorld(int row, int col) const {
    const float r = steps(row, rows, ring), c = steps(col, cols, ring);
    if (turned) return WorldPoint{first.x - pitchX * r, first.y - pitchY * c, 0.0f};
    return WorldPoint{first.x + pitchX * c, first.y - pitchY * r, 0.0f};
}

std::optional<GridPoint> BoardView::worldToCell(WorldPoint p) const {
    if (pitchX == 0 || pitchY == 0) return std::nullopt;
    const float r = turned ? (first.x - p.x) / pitchX : (first.y - p.y) / pitchY;
    const float c = turned ? (first.y - p.y) / pitchY : (p.x - first.x) / pitchX;
    const auto row = indexAt(r, rows, ring), col = indexAt(c, cols, ring);
    if (!row || !col) return std::nullopt;
    return GridPoint{static_cast<float>(*row), static_cast<float>(*col)};
}

Vec2 BoardView::cellSize() const { return Vec2{std::fabs(pitchX), std::fabs(pitchY)}; }

}  // namespace tw
