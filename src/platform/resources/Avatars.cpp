/*
 * Draws round avatars, either a picture or a plain figure on a coloured disc. Both work on a
 * square canvas and return an empty image for a side of zero or less.
 */
#include <algorithm>
#include <cmath>

#include "platform/resources/DrawnPictures.h"
#include "platform/resources/ImageOps.h"

namespace tw {

Image drawAvatar(Rgb discColour, const Image* picture, int side) {
    if (side <= 0) return {};
    Painter p(side, side);
    float c = side / 2.0f;
    p.disc(c, c, c - 0.5f, discColour, 1.0f);
    // A lighter inner ring gives the disc some depth without a hard outline.
    p.glow(c, c * 0.8f, c * 0.9f, hexColour(0xFFFFFF), 0.25f);
    if (picture && picture->width > 0) {
        // For a side of 96 this gives 63 pixels, placed 16 from the left and top.
        int inner = std::max(1, static_cast<int>(std::lround(side * 0.66f)));
        Image fitted = fitOnCanvas(*picture, inner, inner);
        p.image(fitted, (side - inner) / 2, (side - inner) / 2);
    }
    return p.toImage();
}

Image drawNoAvatar(int side) {
    if (side <= 0) return {};
    Painter p(side, side);
    float c = side / 2.0f, feather = std::max(1.0f, side / 96.0f);
    p.disc(c, c, c - 0.5f, hexColour(0xC9D1DC), 1.0f);
    Rgb figure = hexColour(0xF4F7FA);
    p.disc(c, side * 0.39f, side * 0.17f, figure, 1.0f, feather);
    // Shoulders: a wide rounded block cut by the disc's lower edge.
    Painter body(side, side);
    // The block reaches from 0.62 to 1.12 of the side, so its lower corners fall outside the
    // canvas.
    body.roundedRect(side * 0.2f, side * 0.62f, side * 0.6f, side * 0.5f, side * 0.22f, figure, 1.0f,
                     feather);
    Image b = body.toImage();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c) - (c - 0.5f);
            // d is the signed distance from the disc's edge to the pixel centre: -0.5 keeps full
            // alpha, 0 keeps half and 0.5 keeps none, a soft rim one pixel wide.
            float keep = std::clamp(0.5f - d, 0.0f, 1.0f);
            uint8_t& a = b.rgba[(static_cast<size_t>(y) * side + x) * 4 + 3];
            a = static_cast<uint8_t>(std::lround(a * keep));
        }
    p.image(b, 0, 0);
    return p.toImage();
}

}  // namespace tw
