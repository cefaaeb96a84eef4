#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

enum class FontKind { Latin, LatinBold, Korean, Emoji };

struct FontFile {
    std::string path;
    int faceIndex = 0;
};

// Looks the font up through fontconfig; the answer is cached per kind.
std::optional<FontFile> findFont(FontKind kind);

// Goes up each time a font file changes under the renderer (the page's fuller Korean font,
// fetched late): opened fonts and drawn text are then stale.
unsigned fontsVersion();

// Whether the font found for `kind` has a glyph for the code point (false when no font).
bool fontHasChar(FontKind kind, char32_t codePoint);

struct TextRun {
    FontKind font;
    std::string text;
};

// SDL_ttf has no fallback between fonts, so text is cut into runs of one font each.
// Spaces and punctuation stay with the run they follow.
std::vector<TextRun> splitRuns(std::string_view utf8, bool bold = false);

// The characters of a run that its font cannot draw (each once): a font cut too far, or a
// character no font here has.
std::vector<char32_t> missingGlyphs(const TextRun& run);

}  // namespace tw
