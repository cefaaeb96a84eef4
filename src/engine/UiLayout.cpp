/*
 * Walks the UI nodes from the scene's roots down and gives each its screen rectangle. Rectangles
 * are worked out in reference pixels against the parent's unscaled rectangle. An Xform handed down
 * the recursion gathers scales and offsets, so scaling a node carries its subtree along.
 */
#include "engine/EngineParts.h"
#include "engine/NodeRuntime.h"
#include "engine/Scene.h"

namespace tw {

namespace {

// Maps reference pixels of a subtree to screen pixels: screen = offset + p * k.
struct Xform {
    Vec2 offset, k;
    Vec2 apply(Vec2 p) const { return offset + p * k; }
};

void layoutNode(Node& n, const Rect& parent, const Xform& xf, bool tall) {
    const UiPlacement& p = tall && n.tallPlacement() ? *n.tallPlacement() : n.placement();
    Rect r;
    // Horizontal
    if (p.anchorMin.x != p.anchorMax.x) {
        // With a parent 1000 wide at 0, anchors 0.1 and 0.9 and margins of 20, the edges are 120
        // and 880.
        float x0 = parent.x + parent.w * p.anchorMin.x + p.marginLeft;
        float x1 = parent.x + parent.w * p.anchorMax.x - p.marginRight;
        r.x = x0;
        r.w = x1 - x0;
    } else {
        float ax = parent.x + parent.w * p.anchorMin.x + p.pos.x;
        r.w = p.size.x;
        r.x = ax - p.pivot.x * r.w;
    }
    // Vertical
    if (p.anchorMin.y != p.anchorMax.y) {
        float y0 = parent.y + parent.h * p.anchorMin.y + p.marginTop;
        float y1 = parent.y + parent.h * p.anchorMax.y - p.marginBottom;
        r.y = y0;
        r.h = y1 - y0;
    } else {
        float ay = parent.y + parent.h * p.anchorMin.y + p.pos.y;
        r.h = p.size.y;
        r.y = ay - p.pivot.y * r.h;
    }
    // Stretched rects still move with pos.
    if (p.anchorMin.x != p.anchorMax.x) r.x += p.pos.x;
    if (p.anchorMin.y != p.anchorMax.y) r.y += p.pos.y;

    n.runtime().layoutZoom = p.zoom;
    Vec2 s = n.scale() * (p.zoom * n.runtime().animScale);
    Vec2 pivot{r.x + p.pivot.x * r.w, r.y + p.pivot.y * r.h};
    // The offset keeps the pivot still: under an identity parent, with a pivot at 100 and a scale
    // of 2, 100 maps to 100 and 110 to 120.
    Xform mine{xf.offset + xf.k * pivot * Vec2{1 - s.x, 1 - s.y}, xf.k * s};
    Vec2 a = mine.apply({r.x, r.y});
    Vec2 b = mine.apply({r.x + r.w, r.y + r.h});
    // A negative scale swaps the corners, so min and abs keep the size from going negative.
    n.setScreenRect({std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)});
    for (auto& c : n.ownedChildren())
        if (c->space() == Space::UI) layoutNode(*c, r, mine, tall);
}

}  // namespace

void layoutUi(Scene& scene) {
    Vec2 canvas = scene.canvasSize();
    float k = scene.canvasScale();
    Rect root{0, 0, canvas.x, canvas.y};
    Xform xf{{0, 0}, {k, k}};
    const bool tall = canvas.y > canvas.x;
    for (auto& r : scene.roots())
        if (r->space() == Space::UI) layoutNode(*r, root, xf, tall);
}

}  // namespace tw
