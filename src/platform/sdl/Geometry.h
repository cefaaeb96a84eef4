#pragma once
#include <SDL.h>

#include <vector>

#include "engine/Math.h"

namespace tw {

// Triangles for SDL_RenderGeometry: filled (rounded) rectangles, rings and thick lines.
class Geometry {
public:
    void clear() {
        verts.clear();
        indices.clear();
    }
    // A rectangle with rounded corners (radius clamped to half the shorter side), rotated by
    // `degrees` counter-clockwise around its centre.
    void fillRoundedRect(const Rect& r, float radius, Color c, float degrees = 0);
    // The band between the rounded rect and the same rect inset by `width`.
    void ringRoundedRect(const Rect& r, float radius, float width, Color c, float degrees = 0);
    // A polyline `width` pixels thick with square caps, so consecutive segments meet cleanly.
    void thickLine(const std::vector<Vec2>& pts, float width, Color c);

    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;

private:
    static std::vector<Vec2> outline(const Rect& r, float radius);
};

}  // namespace tw
