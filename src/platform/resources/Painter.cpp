/*
 * Draws gradients, soft shapes and pictures onto a float canvas and turns the result into 8-bit
 * RGBA. Each drawing method clips its area to the canvas, works out a coverage per pixel and hands
 * it to blend(), which composites over what is there, so the order of calls decides what lies on
 * top. toImage() and toImageScaled() read the canvas without changing it, so drawing may go on
 * afterwards. Pixels are sampled at their centres, hence the + 0.5f in the shape code.
 */
#include "platform/resources/Painter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tw {
namespace {

// Smoothstep: the slope is zero at both ends, so a fade starts and stops without a visible edge.
// An input of 0.25 gives 0.15625, and 0.5 stays 0.5.
float smooth01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// 4x4 Bayer matrix, centred on zero, in units of one 8-bit step.
float dither(int x, int y) {
    // Results run from -0.46875 to 0.46875 and are never zero. Masking with 3 repeats the pattern
    // every four pixels.
    static const int m[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    return (m[(y & 3) * 4 + (x & 3)] + 0.5f) / 16.0f - 0.5f;
}

// v is a level in 0..1 and d an offset in byte steps. A level of 127.5 becomes 127 where d is
// negative and 128 where it is positive, half of the matrix each, so the eye sees the value
// between. Whole levels do not move, since d stays within half a step.
uint8_t toByte(float v, float d) {
    float x = v * 255.0f + d + 0.5f;
    return static_cast<uint8_t>(x <= 0.0f ? 0 : x >= 255.0f ? 255 : static_cast<int>(x));
}

}  // namespace

// Reads 0xRRGGBB and ignores the top eight bits: 0xFF8000 gives 1, about 0.502 and 0.
Rgb hexColour(uint32_t v) {
    return {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f};
}

Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Sizes below 1 become 1, so the canvas always has a pixel. px_ is sized from w_ and h_, which
// must therefore stay declared before it.
Painter::Painter(int width, int height)
    : w_(std::max(1, width)), h_(std::max(1, height)), px_(static_cast<size_t>(w_) * h_ * 4, 0.0f) {}

// Source-over on straight alpha. There is no bounds check: x and y must lie on the canvas, which
// the callers ensure by clipping.
void Painter::blend(int x, int y, Rgb c, float a) {
    if (a <= 0.0f) return;
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    float oa = a + p[3] * (1.0f - a);
    if (oa <= 0.0f) return;
    // What is left of the old pixel under the new one. It has to be taken before p[3] is
    // overwritten; dividing by oa then keeps the stored colour independent of alpha.
    float k = p[3] * (1.0f - a);
    p[0] = (c.r * a + p[0] * k) / oa;
    p[1] = (c.g * a + p[1] * k) / oa;
    p[2] = (c.b * a + p[2] * k) / oa;
    p[3] = oa;
}

// Only the direction counts, as its length is divided out; a zero vector draws nothing. The blend
// is opaque, so anything drawn earlier is covered.
void Painter::gradient(Rgb a, Rgb b, float dx, float dy) {
    float len = std::hypot(dx, dy);
    if (len <= 0) return;
    dx /= len;
    dy /= len;
    // Project the corners to find the span the gradient covers.
    float lo = std::min({0.0f, dx * w_, dy * h_, dx * w_ + dy * h_});
    // On a canvas 100 wide, direction (1, 0) gives the span 0 to 100 and direction (-1, 0) gives
    // -100 to 0. Subtracting lo makes t start at the right corner in both cases.
    float hi = std::max({0.0f, dx * w_, dy * h_, dx * w_ + dy * h_});
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float t = ((x + 0.5f) * dx + (y + 0.5f) * dy - lo) / (hi - lo);
            blend(x, y, mix(a, b, smooth01(t)), 1.0f);
        }
}

void Painter::glow(float cx, float cy, float radius, Rgb c, float alpha) {
    int x0 = std::max(0, static_cast<int>(cx - radius)), x1 = std::min(w_ - 1, static_cast<int>(cx + radius));
    int y0 = std::max(0, static_cast<int>(cy - radius)), y1 = std::min(h_ - 1, static_cast<int>(cy + radius));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Distance as a fraction of the radius. The box around the circle also holds corner
            // pixels beyond it, which the test below drops.
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d < 1.0f) blend(x, y, c, alpha * (1.0f - smooth01(d)));
        }
}

void Painter::disc(float cx, float cy, float radius, Rgb c, float alpha, float feather) {
    // The lower limit keeps the division by feather away from zero.
    feather = std::max(feather, 0.5f);
    float reach = radius + feather;
    int x0 = std::max(0, static_cast<int>(cx - reach)), x1 = std::min(w_ - 1, static_cast<int>(cx + reach));
    int y0 = std::max(0, static_cast<int>(cy - reach)), y1 = std::min(h_ - 1, static_cast<int>(cy + reach));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius;
            // Coverage is one half exactly on the radius, with the blur spread evenly to both
            // sides: feather 4 gives full colour from 2 pixels inside and nothing from 2 pixels
            // outside.
            float cover = std::clamp(0.5f - d / feather, 0.0f, 1.0f);
            if (cover > 0) blend(x, y, c, alpha * cover);
        }
}

void Painter::roundedRect(float rx, float ry, float rw, float rh, float radius, Rgb c, float alpha,
                          float feather) {
    feather = std::max(feather, 0.5f);
    // A corner radius beyond half the shorter side would make hx or hy negative; limited this way,
    // the shape becomes a pill at most.
    radius = std::min({radius, rw / 2, rh / 2});
    float cx = rx + rw / 2, cy = ry + rh / 2;
    float hx = rw / 2 - radius, hy = rh / 2 - radius;
    int x0 = std::max(0, static_cast<int>(rx - feather)),
        x1 = std::min(w_ - 1, static_cast<int>(rx + rw + feather));
    int y0 = std::max(0, static_cast<int>(ry - feather)),
        y1 = std::min(h_ - 1, static_cast<int>(ry + rh + feather));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Distance past the inner rectangle that the corner arcs are drawn around. For 100 x
            // 40 with radius 10, hx = 40 and hy = 10; a point 43 across and 14 down from the
            // centre gives 3 and 4, so d = 5 - 10 = -5, inside.
            float qx = std::max(std::abs(x + 0.5f - cx) - hx, 0.0f);
            float qy = std::max(std::abs(y + 0.5f - cy) - hy, 0.0f);
            float d = std::hypot(qx, qy) - radius;
            float cover = std::clamp(0.5f - d / feather, 0.0f, 1.0f);
            if (cover > 0) blend(x, y, c, alpha * cover);
        }
}

void Painter::segment(float ax, float ay, float bx, float by, float thickness, Rgb c, float alpha) {
    float r = thickness / 2;
    int x0 = std::max(0, static_cast<int>(std::min(ax, bx) - r - 1));
    int x1 = std::min(w_ - 1, static_cast<int>(std::max(ax, bx) + r + 1));
    int y0 = std::max(0, static_cast<int>(std::min(ay, by) - r - 1));
    int y1 = std::min(h_ - 1, static_cast<int>(std::max(ay, by) + r + 1));
    float vx = bx - ax, vy = by - ay, vv = vx * vx + vy * vy;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float px = x + 0.5f - ax, py = y + 0.5f - ay;
            // Position of the nearest point along the segment. The clamp to its ends makes the
            // caps round, and a segment of zero length uses t = 0 and becomes a dot.
            float t = vv > 0 ? std::clamp((px * vx + py * vy) / vv, 0.0f, 1.0f) : 0.0f;
            float d = std::hypot(px - t * vx, py - t * vy) - r;
            float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover > 0) blend(x, y, c, alpha * cover);
        }
}

void Painter::wave(float base, float amp, float freq, float phase, Rgb c, float alpha, float feather) {
    feather = std::max(feather, 0.5f);
    for (int x = 0; x < w_; ++x) {
        // y grows downwards, so the band reaches from this height to the bottom of the canvas, and
        // a larger top means a lower edge.
        float top = base + amp * std::sin(freq * (x + 0.5f) + phase);
        int y0 = std::max(0, static_cast<int>(top - feather));
        for (int y = y0; y < h_; ++y) {
            float cover = std::clamp((y + 0.5f - top) / feather + 0.5f, 0.0f, 1.0f);
            blend(x, y, c, alpha * cover);
        }
    }
}

void Painter::image(const Image& img, int ox, int oy) {
    for (int y = 0; y < img.height; ++y) {
        int py = y + oy;
        if (py < 0 || py >= h_) continue;
        for (int x = 0; x < img.width; ++x) {
            int px = x + ox;
            if (px < 0 || px >= w_) continue;
            const uint8_t* s = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            blend(px, py, {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f}, s[3] / 255.0f);
        }
    }
}

Image Painter::toImage() const {
    Image out;
    out.width = w_;
    out.height = h_;
    out.rgba.resize(px_.size());
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            size_t i = (static_cast<size_t>(y) * w_ + x) * 4;
            // The same offset for all three colours, so the dither changes brightness rather than
            // hue. Alpha goes without it, which keeps even areas of transparency even.
            float d = dither(x, y);
            for (int c = 0; c < 3; ++c) out.rgba[i + c] = toByte(px_[i + c], d);
            out.rgba[i + 3] = toByte(px_[i + 3], 0.0f);
        }
    return out;
}

Image Painter::toImageScaled(int width, int height) const {
    if (width == w_ && height == h_) return toImage();
    Image out;
    out.width = std::max(1, width);
    out.height = std::max(1, height);
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    const float sx = static_cast<float>(w_) / out.width, sy = static_cast<float>(h_) / out.height;
    // Integer arithmetic from here: levels in 1/256 steps, weights in 0..256, so one
    // output channel is (a * (256 - t) + b * t + dither) >> 16.
    std::vector<uint32_t> x0(out.width), x1(out.width), xt(out.width);
    for (int x = 0; x < out.width; ++x) {
        // Maps output pixel centres to source pixel centres. From 4 to 8 pixels, x = 3 gives 1.25:
        // sources 1 and 2 with weight 64 of 256. The clamp repeats the border pixel at the edges.
        float fx = std::clamp((x + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(w_ - 1));
        // Stored times 4, as an offset straight into the float quads of a row.
        x0[x] = static_cast<uint32_t>(fx) * 4;
        x1[x] = std::min(static_cast<uint32_t>(fx) + 1, static_cast<uint32_t>(w_ - 1)) * 4;
        xt[x] = static_cast<uint32_t>((fx - std::floor(fx)) * 256.0f + 0.5f);
    }
    std::array<std::array<uint32_t, 4>, 4> bayer{};
    // Shifts the dither into 0..65535, so that it stays below one output step once the sums are
    // shifted right by 16.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) bayer[y][x] = static_cast<uint32_t>((dither(x, y) + 0.5f) * 65535.0f);
    std::vector<uint32_t> row(static_cast<size_t>(w_) * 4);
    for (int y = 0; y < out.height; ++y) {
        // Blend the two source rows once, then interpolate along the result.
        float fy = std::clamp((y + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(h_ - 1));
        int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, h_ - 1);
        float ty = fy - y0;
        const float* r0 = &px_[static_cast<size_t>(y0) * w_ * 4];
        const float* r1 = &px_[static_cast<size_t>(y1) * w_ * 4];
        for (size_t i = 0; i < row.size(); ++i) {
            float v = std::clamp(r0[i] + (r1[i] - r0[i]) * ty, 0.0f, 1.0f);
            // Full level is 65280; times 256 plus the largest dither it still fits in 32 bits and
            // shifts down to exactly 255.
            row[i] = static_cast<uint32_t>(v * (255.0f * 256.0f) + 0.5f);
        }
        uint8_t* o = &out.rgba[static_cast<size_t>(y) * out.width * 4];
        const auto& dy = bayer[y & 3];
        for (int x = 0; x < out.width; ++x) {
            const uint32_t* a = &row[x0[x]];
            const uint32_t* b = &row[x1[x]];
            uint32_t t = xt[x], u = 256 - t, d = dy[x & 3];
            o[x * 4 + 0] = static_cast<uint8_t>((a[0] * u + b[0] * t + d) >> 16);
            o[x * 4 + 1] = static_cast<uint8_t>((a[1] * u + b[1] * t + d) >> 16);
            o[x * 4 + 2] = static_cast<uint8_t>((a[2] * u + b[2] * t + d) >> 16);
            // Alpha gets a fixed half step, 32768, which is plain rounding.
            o[x * 4 + 3] = static_cast<uint8_t>((a[3] * u + b[3] * t + 32768) >> 16);
        }
    }
    return out;
}

}  // namespace tw
