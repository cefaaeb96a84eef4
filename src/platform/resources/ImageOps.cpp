/*
 * Resizes, crops, centres and composites RGBA8 pictures in memory. resizeBox() does the filtering,
 * with weights from boxTaps() and colour tables from gamma(); fitOnCanvas() calls it when the size
 * changes, and fitOnSquare() adds a margin around what fitOnCanvas() returns. These functions and
 * cropToContent() return new images, while blendOver() changes dst in place. Pixel positions are
 * computed from width and height alone, so rgba must hold width * height * 4 bytes.
 */
#include "platform/resources/ImageOps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tw {
namespace {

// sRGB <-> linear through tables: 256 entries in, 4096 out is plenty for 8-bit output.
struct Gamma {
    std::array<float, 256> toLinear{};
    // One entry more than 4096, because encode() maps 1.0 to index 4096 itself.
    std::array<uint8_t, 4097> toSrgb{};
    Gamma() {
        for (int i = 0; i < 256; ++i) {
            float c = i / 255.0f;
            toLinear[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        for (int i = 0; i <= 4096; ++i) {
            float l = i / 4096.0f;
            float c = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
            toSrgb[i] = static_cast<uint8_t>(std::clamp(std::lround(c * 255.0f), 0L, 255L));
        }
    }
    uint8_t encode(float l) const {
        // The clamp keeps the index inside the table even when float sums drift slightly past 1;
        // adding 0.5 picks the nearest entry.
        int i = static_cast<int>(std::clamp(l, 0.0f, 1.0f) * 4096.0f + 0.5f);
        return toSrgb[i];
    }
};

// Built on first use and shared from then on; C++ makes the initialization of a function's static
// run once even with several threads.
const Gamma& gamma() {
    static const Gamma g;
    return g;
}

// For one output index, the source spans it covers and how much of each.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

// Shrinking 5 pixels to 2 gives scale 2.5. Output 0 covers 0 to 2.5 and gets first = 0 with
// weights 0.4, 0.4, 0.2; output 1 covers 2.5 to 5 and gets first = 2 with 0.2, 0.4, 0.4. The
// weights of one output add up to 1, so brightness is kept. Both lengths must be positive.
std::vector<Tap> boxTaps(int srcLen, int dstLen) {
    std::vector<Tap> taps(dstLen);
    double scale = static_cast<double>(srcLen) / dstLen;
    for (int d = 0; d < dstLen; ++d) {
        double a = d * scale, b = (d + 1) * scale;
        if (scale < 1.0) {  // enlarging: nearest source pixel
            // Takes the source pixel under the centre of the output pixel: going from 2 to 4, the
            // centres 0.25, 0.75, 1.25 and 1.75 pick 0, 0, 1, 1.
            taps[d].first = std::min(srcLen - 1, static_cast<int>(a + scale / 2));
            taps[d].weights = {1.0f};
            continue;
        }
        int i0 = static_cast<int>(std::floor(a));
        // Rounding can push b just above srcLen for the last output; the min keeps the taps inside
        // the source.
        int i1 = std::min(srcLen, static_cast<int>(std::ceil(b)));
        taps[d].first = i0;
        for (int i = i0; i < i1; ++i) {
            double cover = std::min<double>(b, i + 1) - std::max<double>(a, i);
            taps[d].weights.push_back(static_cast<float>(cover / scale));
        }
    }
    return taps;
}

}  // namespace

Image resizeBox(const Image& src, int width, int height) {
    Image out;
    if (width <= 0 || height <= 0 || src.width <= 0 || src.height <= 0) return out;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    const Gamma& g = gamma();

    // Premultiplied linear source, one float quad per pixel.
    std::vector<float> lin(static_cast<size_t>(src.width) * src.height * 4);
    // Multiplying by alpha before averaging gives transparent pixels no say in the colour; the
    // vertical pass divides the averaged alpha out again.
    for (size_t p = 0; p < lin.size() / 4; ++p) {
        float a = src.rgba[p * 4 + 3] / 255.0f;
        lin[p * 4 + 0] = g.toLinear[src.rgba[p * 4 + 0]] * a;
        lin[p * 4 + 1] = g.toLinear[src.rgba[p * 4 + 1]] * a;
        lin[p * 4 + 2] = g.toLinear[src.rgba[p * 4 + 2]] * a;
        lin[p * 4 + 3] = a;
    }

    // Horizontal pass into src.height x width, then vertical.
    auto tx = boxTaps(src.width, width);
    // Splitting the box into two passes gives the same average as one two-dimensional pass, but a
    // pixel costs the sum of the two tap counts instead of their product.
    auto ty = boxTaps(src.height, height);
    std::vector<float> mid(static_cast<size_t>(src.height) * width * 4, 0.0f);
    for (int y = 0; y < src.height; ++y) {
        const float* row = &lin[static_cast<size_t>(y) * src.width * 4];
        float* o = &mid[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            const Tap& t = tx[x];
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* s = row + (t.first + k) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += s[c] * t.weights[k];
            }
            for (int c = 0; c < 4; ++c) o[x * 4 + c] = acc[c];
        }
    }
    for (int y = 0; y < height; ++y) {
        const Tap& t = ty[y];
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* s = &mid[((t.first + k) * width + x) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += s[c] * t.weights[k];
            }
            uint8_t* d = &out.rgba[(static_cast<size_t>(y) * width + x) * 4];
            float a = std::clamp(acc[3], 0.0f, 1.0f);
            // Nothing visible falls on this pixel: it keeps the zeros from assign(), and the
            // divisions below never see a zero alpha.
            if (a <= 0.0f) continue;
            d[0] = g.encode(acc[0] / a);
            d[1] = g.encode(acc[1] / a);
            d[2] = g.encode(acc[2] / a);
            d[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    }
    return out;
}

Image cropToContent(const Image& src, uint8_t alphaThreshold) {
    // The bounds start inside out, so the first visible pixel sets all four; x1 still at -1 after
    // the loops means that none was found.
    int x0 = src.width, y0 = src.height, x1 = -1, y1 = -1;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            if (src.rgba[(static_cast<size_t>(y) * src.width + x) * 4 + 3] > alphaThreshold) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    Image out;
    if (x1 < 0) return out;
    out.width = x1 - x0 + 1;
    out.height = y1 - y0 + 1;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        std::copy_n(&src.rgba[(static_cast<size_t>(y + y0) * src.width + x0) * 4], out.width * 4,
                    &out.rgba[static_cast<size_t>(y) * out.width * 4]);
    return out;
}

Image fitOnCanvas(const Image& src, int width, int height) {
    Image out;
    if (width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (src.width <= 0 || src.height <= 0) return out;
    // The smaller ratio makes both sides fit. A 136 x 128 picture on 92 x 92 gets s = 92/136,
    // about 0.676, so it becomes 92 x 87 and starts at row 2. The factor is not capped at 1, so a
    // picture smaller than the canvas is enlarged.
    double s = std::min(static_cast<double>(width) / src.width, static_cast<double>(height) / src.height);
    // Keeps a very thin picture at least one pixel wide and stops rounding from exceeding the
    // canvas, which the row copies below rely on.
    int w = std::clamp(static_cast<int>(std::lround(src.width * s)), 1, width);
    int h = std::clamp(static_cast<int>(std::lround(src.height * s)), 1, height);
    Image scaled = (w == src.width && h == src.height) ? src : resizeBox(src, w, h);
    int ox = (width - w) / 2, oy = (height - h) / 2;
    for (int y = 0; y < h; ++y)
        std::copy_n(&scaled.rgba[static_cast<size_t>(y) * w * 4], w * 4,
                    &out.rgba[(static_cast<size_t>(y + oy) * width + ox) * 4]);
    return out;
}

Image fitOnSquare(const Image& src, int side, float margin) {
    if (side <= 0) return {};
    // Rounded down to whole pixels: side 120 with margin 0.04 gives m = 4 and inner = 112, while
    // side 20 gives m = 0 and returns the fitted picture as it is.
    int m = static_cast<int>(std::floor(side * margin));
    int inner = std::max(1, side - 2 * m);
    Image fitted = fitOnCanvas(src, inner, inner);
    if (inner == side) return fitted;
    Image out;
    out.width = out.height = side;
    out.rgba.assign(static_cast<size_t>(side) * side * 4, 0);
    for (int y = 0; y < inner; ++y)
        std::copy_n(&fitted.rgba[static_cast<size_t>(y) * inner * 4], inner * 4,
                    &out.rgba[(static_cast<size_t>(y + m) * side + m) * 4]);
    return out;
}

// Parts of src outside dst are skipped, so negative offsets are allowed. The mix works on the
// stored sRGB values, not in linear light as in resizeBox(): white with alpha 128 over opaque
// black gives 128.
void blendOver(Image& dst, const Image& src, int ox, int oy) {
    for (int y = 0; y < src.height; ++y) {
        int dy = y + oy;
        if (dy < 0 || dy >= dst.height) continue;
        for (int x = 0; x < src.width; ++x) {
            int dx = x + ox;
            if (dx < 0 || dx >= dst.width) continue;
            const uint8_t* s = &src.rgba[(static_cast<size_t>(y) * src.width + x) * 4];
            uint8_t* d = &dst.rgba[(static_cast<size_t>(dy) * dst.width + dx) * 4];
            float sa = s[3] / 255.0f, da = d[3] / 255.0f;
            float oa = sa + da * (1.0f - sa);
            if (oa <= 0.0f) continue;
            for (int c = 0; c < 3; ++c) {
                // Dividing by the combined alpha turns the weighted sum back into straight colour.
                float v = (s[c] * sa + d[c] * da * (1.0f - sa)) / oa;
                d[c] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            }
            d[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
        }
    }
}

}  // namespace tw
