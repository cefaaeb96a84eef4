/*
 * Turns emoji text into straight-alpha RGBA pictures with SDL_ttf and the colour emoji font. When
 * the constructor cannot open the font it logs a warning and leaves font_ null, and render then
 * gives nothing. render checks the first code point, draws, converts the pixels, undoes
 * premultiplied alpha and crops. fontStamp needs no instance, so a cache key can be built without
 * opening the font.
 */
#include "platform/resources/EmojiRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>

#include "platform/resources/Fonts.h"
#include "platform/resources/ImageOps.h"

namespace tw {

namespace {
// The font has one strike; SDL_ttf picks the nearest, so any size near it will do.
constexpr int kStrikeSize = 109;
}  // namespace

EmojiRenderer::EmojiRenderer() {
    if (TTF_Init() != 0) {
        spdlog::warn("SDL_ttf init failed: {}", TTF_GetError());
        return;
    }
    // Set before the font lookup, so the destructor gives back the SDL_ttf reference even when no
    // font opens.
    ttfInit_ = true;
    auto file = findFont(FontKind::Emoji);
    if (!file) {
        spdlog::warn("colour emoji font not found; tile pictures stay empty");
        return;
    }
    font_ = TTF_OpenFontIndex(file->path.c_str(), kStrikeSize, file->faceIndex);
    if (!font_) spdlog::warn("cannot open {}: {}", file->path, TTF_GetError());
}

std::string EmojiRenderer::fontStamp() {
    auto file = findFont(FontKind::Emoji);
    if (!file) return "none";
    std::error_code ec;
    // These overloads do not throw: on failure the stamp just holds their error values.
    auto size = std::filesystem::file_size(file->path, ec);
    auto time = std::filesystem::last_write_time(file->path, ec).time_since_epoch().count();
    return file->path + ":" + std::to_string(file->faceIndex) + ":" + std::to_string(size) + ":" +
           std::to_string(static_cast<long long>(time));
}

EmojiRenderer::~EmojiRenderer() {
    // The font has to be closed while SDL_ttf is still up, so before TTF_Quit.
    if (font_) TTF_CloseFont(font_);
    if (ttfInit_) TTF_Quit();
}

std::optional<Image> EmojiRenderer::render(const std::string& utf8) {
    if (!font_ || utf8.empty()) return std::nullopt;
    // A glyph the font lacks would come out as an empty box, not as nothing.
    const char* p = utf8.c_str();
    Uint32 first = 0;
    {
        // Decodes the first UTF-8 code point: the lead byte gives the length and the top bits,
        // each later byte six more. F0 9F 90 BC has n = 4 and mask 0x07, and comes to 0x1F43C.
        auto c = static_cast<unsigned char>(p[0]);
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        first = n == 1 ? c : (c & (0x3F >> (n - 1)));
        for (int i = 1; i < n && p[i]; ++i) first = (first << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
    }
    if (!TTF_GlyphIsProvided32(font_, first)) return std::nullopt;

    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font_, utf8.c_str(), white);
    if (!s) return std::nullopt;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R,G,B,A
    SDL_FreeSurface(s);
    if (!conv) return std::nullopt;
    Image img;
    img.width = conv->w;
    img.height = conv->h;
    img.rgba.resize(static_cast<size_t>(conv->w) * conv->h * 4);
    SDL_LockSurface(conv);
    // Copied row by row because the surface's pitch may be wider than width * 4.
    for (int y = 0; y < conv->h; ++y)
        SDL_memcpy(&img.rgba[static_cast<size_t>(y) * conv->w * 4],
                   static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                   static_cast<size_t>(conv->w) * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    // Colour glyphs come out premultiplied (FreeType's BGRA bitmaps are); Image is straight,
    // and treating them as straight would darken every edge.
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        // Alpha 0 would divide by zero and 255 changes nothing. Otherwise colour 64 at alpha 128
        // becomes (64 * 255 + 64) / 128 = 128.
        unsigned a = img.rgba[i + 3];
        if (a == 0 || a == 255) continue;
        for (size_t c = 0; c < 3; ++c)
            img.rgba[i + c] = static_cast<uint8_t>(std::min(255u, (img.rgba[i + c] * 255u + a / 2) / a));
    }
    Image cropped = cropToContent(img);
    if (cropped.width == 0) return std::nullopt;
    return cropped;
}

}  // namespace tw
