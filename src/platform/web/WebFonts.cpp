// The browser build's fonts: cut to the game's characters by scripts/web.sh and packed with
// the assets; FreeType answers which characters each one has.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <spdlog/spdlog.h>

#include <array>

#include "platform/resources/Fonts.h"
#include "platform/web/WebPaths.h"

namespace tw {
namespace {

constexpr std::array<const char*, 4> kFiles{
    "NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSansKR-Regular.otf", "NotoColorEmoji.ttf"};

struct Face {
    bool tried = false;
    FT_Face face = nullptr;
};

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) spdlog::error("FreeType failed to start");
        return l;
    }();
    return lib;
}

std::string pathOf(FontKind kind) { return std::string(kWebFontDir) + "/" + kFiles[size_t(kind)]; }

FT_Face faceOf(FontKind kind) {
    static std::array<Face, 4> faces;
    Face& f = faces[size_t(kind)];
    if (!f.tried) {
        f.tried = true;
        if (library() && FT_New_Face(library(), pathOf(kind).c_str(), 0, &f.face) != 0) {
            spdlog::warn("font {} missing from the page's data", pathOf(kind));
            f.face = nullptr;
        }
    }
    return f.face;
}

}  // namespace

std::optional<FontFile> findFont(FontKind kind) {
    if (!faceOf(kind)) return std::nullopt;
    return FontFile{pathOf(kind), 0};
}

bool fontHasChar(FontKind kind, char32_t codePoint) {
    FT_Face f = faceOf(kind);
    return f && FT_Get_Char_Index(f, FT_ULong(codePoint)) != 0;
}

}  // namespace tw
