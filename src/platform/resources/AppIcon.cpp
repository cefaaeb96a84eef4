#include <algorithm>
#include <cmath>

#include "platform/resources/DrawnPictures.h"
#include "platform/resources/ImageOps.h"

namespace tw {

namespace {

// Two tiles joined over the top by a three-segment line, the way a pair is matched, in the
// square of side s at (ox, oy).
void drawPair(Painter& p, float ox, float oy, float s, const Image* picture) {
    const float f = std::max(1.0f, s / 128.0f);
    float tile = s * 0.3f, ty = oy + s * 0.52f, lx = ox + s * 0.14f, rx = ox + s * 0.86f - tile;
    Rgb line = hexColour(0xFFD23F);
    float lt = std::max(2.0f, s * 0.055f), top = oy + s * 0.24f;
    float ax = lx + tile / 2, bx = rx + tile / 2;
    p.segment(ax, ty, ax, top, lt, line, 1.0f);
    p.segment(ax, top, bx, top, lt, line, 1.0f);
    p.segment(bx, top, bx, ty, lt, line, 1.0f);
    for (float x : {lx, rx}) {
        p.roundedRect(x + f, ty + 2 * f, tile, tile, tile * 0.2f, hexColour(0x1F3F73), 0.35f, 2 * f);
        p.roundedRect(x, ty, tile, tile, tile * 0.2f, hexColour(0xFFFFFF), 1.0f, f);
        if (picture && picture->width > 0) {
            int inner = std::max(1, static_cast<int>(std::lround(tile * 0.8f)));
            Image fitted = fitOnCanvas(*picture, inner, inner);
            p.image(fitted, static_cast<int>(std::lround(x + (tile - inner) / 2)),
                    static_cast<int>(std::lround(ty + (tile - inner) / 2)));
        }
    }
}

}  // namespace

Image drawAppIcon(int side, const Image* picture, bool fullBleed) {
    if (side <= 0) return {};
    Painter p(side, side);
    float s = static_cast<float>(side), f = std::max(1.0f, s / 128.0f);
    Painter bg(side, side);
    bg.gradient(hexColour(0x63C7F2), hexColour(0x3B7DD8), 0.3f, 1);
    Image g = bg.toImage();
    if (!fullBleed) {
        // Clip the gradient to a rounded square through a mask drawn the same way.
        Painter mask(side, side);
        mask.roundedRect(0, 0, s, s, s * 0.22f, hexColour(0xFFFFFF), 1.0f, f);
        Image m = mask.toImage();
        for (size_t i = 0; i < g.rgba.size(); i += 4) g.rgba[i + 3] = m.rgba[i + 3];
    }
    p.image(g, 0, 0);
    // A launcher's mask may cut everything outside the middle circle of 80 %: the pair keeps
    // inside it.
    const float inner = fullBleed ? s * 0.76f : s;
    drawPair(p, (s - inner) / 2, (s - inner) / 2, inner, picture);
    return p.toImage();
}

}  // namespace tw
