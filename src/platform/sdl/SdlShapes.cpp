/*
 * Rasterises rounded, optionally bordered rectangles on the CPU and keeps each as a texture under
 * a key of size, radius, colours and border width. A known key stamps its entry with the current
 * frame and returns the stored texture; a new one evaluates the distance function at each pixel
 * and uploads the result. The cache owns the textures, and endFrame advances the frame counter
 * that decides when an unused one is destroyed.
 */
#include "platform/sdl/SdlShapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tw {

namespace {
constexpr uint64_t kShapeKeepFrames = 600;
constexpr int kMaxPixels = 2048 * 2048;

// Signed distance from a pixel centre to the rounded rectangle's edge (negative inside).
float roundedDistance(float px, float py, float w, float h, float r) {
    // Measured from the centre of the nearest corner circle: with w = 100 and r = 10, px = 95
    // gives 45 - 40 = 5, px = 50 gives -40.
    float qx = std::fabs(px - w / 2) - (w / 2 - r);
    float qy = std::fabs(py - h / 2) - (h / 2 - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
}  // namespace

SdlShapes::~SdlShapes() {
    for (auto& [k, e] : _cache)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

SDL_Texture* SdlShapes::get(int w, int h, float radius, Color fill, Color border, float borderWidth) {
    if (w <= 0 || h <= 0 || w * h > kMaxPixels) return nullptr;
    radius = std::clamp(radius, 0.0f, std::min(w, h) / 2.0f);
    if (border.a == 0) borderWidth = 0;
    char key[160];
    std::snprintf(key, sizeof key, "%dx%d r%.1f f%08X b%08X w%.1f", w, h, radius,
                  unsigned(fill.r << 24 | fill.g << 16 | fill.b << 8 | fill.a),
                  unsigned(border.r << 24 | border.g << 16 | border.b << 8 | border.a), borderWidth);
    auto it = _cache.find(key);
    if (it != _cache.end()) {
        it->second.lastUsed = _frame;
        return it->second.texture;
    }
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = roundedDistance(x + 0.5f, y + 0.5f, float(w), float(h), radius);
            float outer = std::clamp(0.5f - d, 0.0f, 1.0f);  // coverage of the whole shape
            Color c = fill;
            // With borderWidth 2, d = -1.5 is pure border, d = -2 an even mix and d = -2.5 pure
            // fill.
            if (borderWidth > 0) {
                // Inside the border band: border colour, blended smoothly into the fill.
                float t = std::clamp(d + borderWidth + 0.5f, 0.0f, 1.0f);
                c = {uint8_t(fill.r + (border.r - fill.r) * t), uint8_t(fill.g + (border.g - fill.g) * t),
                     uint8_t(fill.b + (border.b - fill.b) * t), uint8_t(fill.a + (border.a - fill.a) * t)};
            }
            // ARGB8888, the software renderer's fast format.
            uint32_t a = uint32_t(std::lround(c.a * outer));
            px[size_t(y) * w + x] = a << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        }
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (t) {
        SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    // A failed texture is stored as null too, so repeated requests do not rasterise the shape
    // again.
    _cache[key] = {t, _frame};
    return t;
}

void SdlShapes::endFrame() {
    ++_frame;
    if (_frame % 120 != 0) return;
    for (auto it = _cache.begin(); it != _cache.end();) {
        // Sweeps run every 120 frames, so an entry last used at frame 0 survives the sweep at 600
        // and goes at 720.
        if (_frame - it->second.lastUsed > kShapeKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = _cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tw
