#pragma once
#include <string>

#include "board/BoardTypes.h"

namespace tw {

// The visible side of one tile object, made by the host at a cell's world position.
// The host's tile object carries the tag "picitem", a collider for the hit test, and the
// animation states "PicSelected" and "PicIdle". The board owns the look; destroying it must
// remove the object from the scene. Nothing here reports failure.
class PicItemLook {
public:
    virtual ~PicItemLook() = default;
    // Show the sprite resource at this path, e.g. "pics/animal2/5"; an unknown path shows nothing.
    virtual void showPicture(const std::string& resourcePath) = 0;
    // Play a named animation state: "PicSelected" or "PicIdle".
    virtual void playAnimation(const std::string& state) = 0;
    // Show or hide the whole object; a hidden object is not hit by the pointer.
    virtual void setVisible(bool visible) = 0;
    // Draw the tile `offset` world units away from its cell, easing back to the cell within
    // `seconds` of game time: a tile that slid in from another cell. Only drawing follows.
    virtual void slideFrom(WorldPoint offset, float seconds) {
        (void)offset;
        (void)seconds;
    }
    // Stand at a new place, drawn width x height world units: the board was laid out anew
    // (the window changed shape).
    virtual void place(WorldPoint pos, float width, float height) {
        (void)pos;
        (void)width;
        (void)height;
    }
};

// One of the three connection-line objects.
class LineLook {
public:
    virtual ~LineLook() = default;
    // Place the segment between two world points (it keeps its visibility).
    virtual void setPoints(WorldPoint from, WorldPoint to) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setWidth(float width) { (void)width; }
};

}  // namespace tw
