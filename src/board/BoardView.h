#pragma once
#include <optional>

#include "board/BoardTypes.h"
#include "board/rules/BoardSceneData.h"
#include "engine/Math.h"

namespace tw {

// Where the board's cells stand in the world. Only the drawing and the pointer go through
// here; the grid and its rules keep rows and columns as stored.
//
// Upright: the stored layout (rows downward, columns to the right).
// Turned: a quarter turn clockwise, for screens taller than wide: columns run downward and
// rows to the left (row 1 on the right), so the board's long side runs down the screen.
// Pictures are not turned, only their places.
// Ring cells (the free border a line may run along) stand `ring` pitches beyond the outer
// tiles: a whole pitch upright, less when turned, so that on a phone the tiles get the width
// and the line still shows between them and the screen's edge.
struct BoardView {
    int rows = 10;
    int cols = 16;
    bool turned = false;
    Vec2 first{0, 0};       // world centre of cell (1, 1)
    float pitchX = 1;       // upright: column pitch (positive: to the right)
    float pitchY = 1;       // upright: row pitch (positive: downward); turned: both equal
    float ring = 1;         // ring cells' distance from the outer tiles, in pitches
    float tileScale = 1;    // drawn tile size as a share of the pitch
    float lineWidth = 1;

    static BoardView upright(const BoardTemplate& layout);
    // The largest turned board that fits the world rectangle (centre, size), centred in it;
    // the line keeps the layout's width-to-pitch share.
    static BoardView turnedToFit(const BoardTemplate& layout, Vec2 centre, Vec2 size);

    WorldPoint cellToWorld(int row, int col) const;
    // The cell whose place is nearest, if the point lies within half a pitch of one.
    std::optional<GridPoint> worldToCell(WorldPoint p) const;
    // A cell's size in world units on the screen's axes (the tile is tileScale of it).
    Vec2 cellSize() const;

    friend bool operator==(const BoardView&, const BoardView&) = default;
};

}  // namespace tw
