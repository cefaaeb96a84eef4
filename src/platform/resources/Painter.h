#pragma once

#include <cstdint>
#include <vector>

#include "platform/resources/Image.h"

namespace tw {

struct Rgb {
    float r = 0, g = 0, b = 0;  // 0..1, sRGB
};
Rgb hexColour(uint32_t rrggbb);
Rgb mix(Rgb a, Rgb b, float t);

// A small float canvas for pictures drawn in code: gradients and anti-aliased soft shapes.
// Shapes take coverage from a signed distance, so every edge is smooth at any size.
class Painter {
public:
    Painter(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }

    // Gradient along the direction (dx, dy) across the whole canvas, from `a` to `b`.
    void gradient(Rgb a, Rgb b, float dx, float dy);
    // Radial glow: `c` at the centre fading out to nothing at `radius`.
    void glow(float cx, float cy, float radius, Rgb c, float alpha);
    // Disc with an edge blurred over `feather` pixels.
    void disc(float cx, float cy, float radius, Rgb c, float alpha, float feather = 1.0f);
    void roundedRect(float x, float y, float w, float h, float radius, Rgb c, float alpha,
                     float feather = 1.0f);
    // Thick segment with round ends.
    void segment(float x0, float y0, float x1, float y1, float thickness, Rgb c, float alpha);
    // Band below the curve y = base + amp * sin(freq * x + phase), softened over `feather` pixels.
    void wave(float base, float amp, float freq, float phase, Rgb c, float alpha, float feather);
    // Straight RGBA composite (for emoji on a disc); the image keeps its own alpha.
    void image(const Image& img, int x, int y);

    // Straight RGBA; pixels never drawn stay transparent. A faint ordered dither hides
    // gradient bands.
    Image toImage() const;
    // Bilinear enlargement to the final size, dithered; for smooth pictures drawn small.
    Image toImageScaled(int width, int height) const;

private:
    void blend(int x, int y, Rgb c, float a);
    int w_, h_;
    std::vector<float> px_;  // r, g, b, a per pixel, straight alpha
};

}  // namespace tw
