#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <utility>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/DrawList.h"
#include "platform/resources/Fonts.h"

namespace tw {

// Text of the draw list as SDL textures: spans are cut into runs of one font each (Noto Sans,
// its bold, Noto Sans CJK for Hangul, the colour emoji font), wrapped at spaces, shrunk down
// to the minimum size when asked and needed, aligned in their rect, and cached by content.
class SdlText {
public:
    explicit SdlText(SDL_Renderer* renderer);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    void draw(const DrawCmd& cmd);
    // The size the text of cmd is drawn at (after shrinking and cutting); 0 × 0 when nothing is.
    std::pair<int, int> drawnSize(const DrawCmd& cmd);
    // Frees textures no frame used for a while.
    void endFrame();
    size_t cachedCount() const { return _cache.size(); }

private:
    struct Token {
        std::string text;
        FontKind font;
        SDL_Color color;
        int width = 0;
        int spaceWidth = 0;  // trailing spaces included in width
        bool newline = false;
        bool bold = false;  // Hangul has no bold face here: SDL_ttf emboldens the regular one
    };
    struct Line {
        std::vector<Token> tokens;
        int width = 0;
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };

    TTF_Font* _font(FontKind kind, int px, bool bold = false);
    int _measure(FontKind kind, int px, const std::string& text, bool bold = false);
    void _reportMissing(const TextRun& run);
    std::vector<Line> _layout(const DrawCmd& cmd, int px, int& width, int& height);
    SDL_Surface* _renderToken(const Token& t, int px);
    Entry _make(const DrawCmd& cmd);
    Entry& _entry(const DrawCmd& cmd);
    // Drops opened fonts and drawn text once the font files changed.
    void _followFonts();
    // A line that does not fit even at the smallest size, cut to fit with an ellipsis.
    std::vector<Line> _cutToFit(const DrawCmd& cmd, int px, int& width, int& height);

    SDL_Renderer* _renderer;
    bool _ttfInit = false;
    // (kind, px) → font; emoji at one size; an emboldened Korean face under its own kind number.
    std::map<std::pair<int, int>, TTF_Font*> _fonts;
    std::unordered_set<char32_t> _missing;  // characters already reported without a glyph
    std::unordered_map<std::string, Entry> _cache;
    uint64_t _frame = 0;
    unsigned _fontsVersion = 0;
};

}  // namespace tw
