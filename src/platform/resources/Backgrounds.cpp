/*
 * Paints the game's backgrounds from code, without picture files. The entry point picks a reduced
 * working size, lets one scene function paint on a canvas of that size and scales the result up to
 * the size asked for. Scenes paint from back to front, a gradient first and details over it, and
 * give positions as fractions of the canvas, so the layout adapts to its shape.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/resources/DrawnPictures.h"
#include "platform/resources/ResourceLibrary.h"

namespace tw {
namespace {

// Backgrounds are smooth, so they are drawn at most this large and enlarged bilinearly.
constexpr int kWorkSide = ResourceLibrary::kBackgroundDetailSide;

// Fixed little generator so every run draws the same picture.
struct Lcg {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        // Keeps the upper 24 bits and divides by 2^24, so the result runs from 0 up to but not
        // including 1; a float holds 24 bits exactly.
        return (s >> 8) / 16777216.0f;
    }
};

// Scatters soft discs with a radius of 8 to 24 % of the shorter side and between half and all of
// the given alpha. Each disc takes five numbers from the generator, so one more draw per disc
// would change the picture after it.
void bokeh(Painter& p, uint32_t seed, int count, Rgb a, Rgb b, float alpha) {
    Lcg r{seed};
    float side = static_cast<float>(std::min(p.width(), p.height()));
    for (int i = 0; i < count; ++i) {
        float x = r.next() * p.width(), y = r.next() * p.height();
        float rad = side * (0.08f + 0.16f * r.next());
        p.disc(x, y, rad, mix(a, b, r.next()), alpha * (0.5f + 0.5f * r.next()), rad * 0.35f);
    }
}

// Classic: morning sky over soft green hills.
void sky(Painter& p) {
    float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    p.gradient(hexColour(0xAEDCF7), hexColour(0xE9F8F0), 0, 1);
    p.glow(w * 0.82f, h * 0.12f, std::min(w, h) * 0.45f, hexColour(0xFFF6D5), 0.75f);
    bokeh(p, 11, 9, hexColour(0xFFFFFF), hexColour(0xDDF1FF), 0.35f);
    // 6.2832 is about 2π, so f is one full turn spread over the width.
    float f = 6.2832f / w;
    p.wave(h * 0.78f, h * 0.035f, f * 1.3f, 0.6f, hexColour(0xC6ECC9), 0.7f, 3.0f);
    p.wave(h * 0.86f, h * 0.03f, f * 1.9f, 2.4f, hexColour(0xAEE2B4), 0.7f, 3.0f);
}

// Comfortable: warm peach to lavender, floating petals of light.
void dusk(Painter& p) {
    float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    p.gradient(hexColour(0xFFDDBF), hexColour(0xE2D4FA), 1, 1);
    p.glow(w * 0.15f, h * 0.2f, std::min(w, h) * 0.55f, hexColour(0xFFF3E3), 0.7f);
    bokeh(p, 23, 10, hexColour(0xFFCCDD), hexColour(0xFFEEAA), 0.45f);
    float f = 6.2832f / w;
    p.wave(h * 0.8f, h * 0.03f, f * 1.1f, 1.0f, hexColour(0xF6D3E4), 0.6f, 3.0f);
    p.wave(h * 0.88f, h * 0.025f, f * 1.7f, 3.0f, hexColour(0xEBC7E6), 0.6f, 3.0f);
}

// Challenge: cool sea-glass gradient with a faint lattice of dots.
void lagoon(Painter& p) {
    float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    p.gradient(hexColour(0xCDF1EE), hexColour(0xC3CFF6), 0.4f, 1);
    float step = std::min(w, h) / 9.0f;
    // Rows lie half a step apart and odd rows shift by half a step. With a step of 40, row 0 has
    // dots at x 0, 40, 80 and row 1 at 20, 60, 100, with y at 20. Both loops run past the edge so
    // that the border is covered.
    for (int row = 0; row * step * 0.5f < h + step; ++row)
        for (int col = 0; col * step < w + step; ++col) {
            float x = col * step + (row % 2 ? step / 2 : 0), y = row * step * 0.5f;
            p.disc(x, y, step * 0.07f, hexColour(0xFFFFFF), 0.35f, step * 0.05f);
        }
    bokeh(p, 37, 7, hexColour(0xE6FFFB), hexColour(0xDCE4FF), 0.4f);
}

}  // namespace

Image drawBackground(int index, int width, int height) {
    if (width <= 0 || height <= 0 || index < 0 || index >= kBackgroundCount) return {};
    // Capped at 1, so a small picture is drawn at its own size and not enlarged first.
    float s = std::min(1.0f, static_cast<float>(kWorkSide) / std::max(width, height));
    // At least 2 pixels each way: the short side of a very narrow picture could otherwise round to
    // 0.
    Painter p(std::max(2, static_cast<int>(std::lround(width * s))),
              std::max(2, static_cast<int>(std::lround(height * s))));
    switch (index) {
        case 0:
            sky(p);
            break;
        case 1:
            dusk(p);
            break;
        default:
            lagoon(p);
            break;
    }
    return p.toImageScaled(width, height);
}

}  // namespace tw
