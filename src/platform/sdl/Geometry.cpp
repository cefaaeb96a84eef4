/*
 * Turns shapes into triangles appended to two shared arrays, verts and indices, so that many
 * shapes can go to the renderer in one call. Rectangles and rings get their edge points from
 * outline, which are then rotated and joined by index, while lines become one quad per segment.
 * Each shape offsets its indices by the vertex count it found, so both arrays must be cleared
 * together.
 */
#include "platform/sdl/Geometry.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {
SDL_Vertex vert(Vec2 p, Color c) { return SDL_Vertex{{p.x, p.y}, {c.r, c.g, c.b, c.a}, {0, 0}}; }

// With 90 degrees, a point one pixel right of the centre ends one pixel above it: c is 0, s is -1,
// so d (1, 0) becomes (0, -1).
Vec2 rotateAround(Vec2 p, Vec2 center, float degrees) {
    if (degrees == 0) return p;
    // Screen y points down: a counter-clockwise turn on screen is a negative angle here.
    float r = -degrees * 3.14159265f / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    Vec2 d = p - center;
    return {center.x + d.x * c - d.y * s, center.y + d.x * s + d.y * c};
}
}  // namespace

std::vector<Vec2> Geometry::outline(const Rect& r, float radius) {
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
    std::vector<Vec2> pts;
    // Below half a pixel a corner would not show, so four points are enough.
    if (radius < 0.5f) {
        pts = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        return pts;
    }
    // Segments per corner grow with the radius: 20 gives 10 segments and 44 points in all, 5 gives
    // the minimum of 3 and 16 points.
    int seg = std::clamp(int(radius / 2), 3, 12);
    const Vec2 centers[4] = {{r.x + r.w - radius, r.y + radius},
                             {r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + radius, r.y + radius}};
    // Corners clockwise on screen: top-right, bottom-right, bottom-left, top-left.
    const float start[4] = {-90, 0, 90, 180};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= seg; ++i) {
            float a = (start[k] + 90.0f * i / seg) * 3.14159265f / 180.0f;
            pts.push_back({centers[k].x + radius * std::cos(a), centers[k].y + radius * std::sin(a)});
        }
    return pts;
}

void Geometry::fillRoundedRect(const Rect& r, float radius, Color c, float degrees) {
    if (r.w <= 0 || r.h <= 0) return;
    auto pts = outline(r, radius);
    Vec2 center = r.center();
    int base = int(verts.size());
    // A fan around the centre works because the outline is convex. For four points the triangles
    // are (0,1,2), (0,2,3), (0,3,4) and (0,4,1) from base; the modulo closes the last one.
    verts.push_back(vert(center, c));
    for (auto& p : pts) verts.push_back(vert(rotateAround(p, center, degrees), c));
    int n = int(pts.size());
    for (int i = 0; i < n; ++i) {
        indices.push_back(base);
        indices.push_back(base + 1 + i);
        indices.push_back(base + 1 + (i + 1) % n);
    }
}

void Geometry::ringRoundedRect(const Rect& r, float radius, float width, Color c, float degrees) {
    if (r.w <= 0 || r.h <= 0 || width <= 0) return;
    // A band wider than half the shorter side would turn the inner rectangle inside out. This also
    // keeps the lower bound of the next clamp from exceeding its upper one.
    width = std::min(width, std::min(r.w, r.h) / 2);
    // Same point count inside and out: clamp both radii the same way.
    float outerR = std::clamp(radius, width, std::min(r.w, r.h) / 2);
    Rect inner{r.x + width, r.y + width, r.w - 2 * width, r.h - 2 * width};
    auto outer = outline(r, outerR);
    auto in = outline(inner, std::max(0.5f, outerR - width));
    if (outer.size() != in.size()) {
        in = outline(inner, 0);
        outer = outline(r, 0);
    }
    Vec2 center = r.center();
    int base = int(verts.size());
    int n = int(outer.size());
    // Outer and inner points alternate, so point i sits at base + 2i and its inner partner right
    // after it; this needs equal counts.
    for (int i = 0; i < n; ++i) {
        verts.push_back(vert(rotateAround(outer[i], center, degrees), c));
        verts.push_back(vert(rotateAround(in[i], center, degrees), c));
    }
    for (int i = 0; i < n; ++i) {
        int a = base + 2 * i, b = base + 2 * ((i + 1) % n);
        indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
}

void Geometry::thickLine(const std::vector<Vec2>& pts, float width, Color c) {
    float h = width / 2;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 a = pts[i], b = pts[i + 1];
        Vec2 d = b - a;
        float len = d.length();
        // A segment this short has no usable direction, and dividing by its length could divide by
        // zero.
        if (len < 1e-3f) continue;
        Vec2 u = d / len, n{-u.y, u.x};
        // Both ends move out by half the width: from (0,0) to (10,0) at width 4, the quad spans x
        // -2 to 12 and y -2 to 2.
        a = a - u * h;
        b = b + u * h;
        int base = int(verts.size());
        verts.push_back(vert(a + n * h, c));
        verts.push_back(vert(b + n * h, c));
        verts.push_back(vert(b - n * h, c));
        verts.push_back(vert(a - n * h, c));
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

}  // namespace tw
