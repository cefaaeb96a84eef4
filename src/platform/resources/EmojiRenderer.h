#pragma once

#include <optional>
#include <string>

#include "platform/resources/Image.h"

struct _TTF_Font;

namespace tw {

// Part of the picture cache key: raise it whenever rendered pictures change.
constexpr int kEmojiRenderVersion = 2;

// Renders emoji from the colour emoji font at its one bitmap strike (136 x 128);
// callers scale the result down themselves. Owns one SDL_ttf init reference.
class EmojiRenderer {
public:
    EmojiRenderer();
    ~EmojiRenderer();
    EmojiRenderer(const EmojiRenderer&) = delete;
    EmojiRenderer& operator=(const EmojiRenderer&) = delete;

    bool ok() const { return font_ != nullptr; }
    // Path, size and time of the font file: when Debian updates the font, caches miss.
    static std::string fontStamp();
    // The glyphs cropped to their visible pixels; empty when the font lacks them.
    std::optional<Image> render(const std::string& utf8);

private:
    _TTF_Font* font_ = nullptr;
    bool ttfInit_ = false;
};

}  // namespace tw
