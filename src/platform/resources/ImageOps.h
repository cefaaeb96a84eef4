#pragma once

#include "platform/resources/Image.h"

namespace tw {

// Area-averaging resize (exact box filter, fractional pixel coverage). Colours are
// averaged premultiplied in linear light, so transparent edges get no dark fringe.
// Meant for shrinking; enlarging falls back to the same filter (blocky, not wrong).
Image resizeBox(const Image& src, int width, int height);

// Smallest rectangle holding every pixel with alpha above the threshold; an empty
// image when nothing is visible.
Image cropToContent(const Image& src, uint8_t alphaThreshold = 8);

// Scales the picture to fit a side x side square with `margin` (fraction of the side)
// on each edge, keeping its aspect, and centres it on transparency.
Image fitOnSquare(const Image& src, int side, float margin);

// Places src centred on a transparent width x height canvas, scaled down to fit.
Image fitOnCanvas(const Image& src, int width, int height);

// Source-over compositing of src onto dst at (x, y), straight alpha on both sides.
void blendOver(Image& dst, const Image& src, int x, int y);

}  // namespace tw
