// The browser build's fonts: cut to the game's characters by scripts/web.sh and packed with
// the assets; FreeType answers which characters each one has. The Korean cut holds only the
// syllables of the word tables: the first other syllable (a name a player types) fetches a
// fuller Korean font, kept beside the page and not in its data, which is used from then on.
#include <emscripten/fetch.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <spdlog/spdlog.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/resources/Fonts.h"
#include "platform/web/WebPaths.h"

namespace tw {
namespace {

constexpr std::array<const char*, 4> kFiles{
    "NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSansKR-Regular.otf", "NotoColorEmoji.ttf"};
// Beside index.html; written into the font folder once fetched.
constexpr const char* kFullKorean = "NotoSansKR-Full.otf";

struct Face {
    bool tried = false;
    FT_Face face = nullptr;
};

enum class Late { Idle, Loading, Ready, Failed };
Late lateKorean = Late::Idle;
FT_Face fullKorean = nullptr;
unsigned version = 0;

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) spdlog::error("FreeType failed to start");
        return l;
    }();
    return lib;
}

std::string pathOf(FontKind kind) { return std::string(kWebFontDir) + "/" + kFiles[size_t(kind)]; }
std::string fullKoreanPath() { return std::string(kWebFontDir) + "/" + kFullKorean; }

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

bool isHangulSyllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

void fullKoreanArrived(emscripten_fetch_t* fetch) {
    const bool ok = fetch->status == 200 && fetch->numBytes > 0;
    bool written = false;
    if (ok) {
        const std::string path = fullKoreanPath();
        if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
            written = std::fwrite(fetch->data, 1, size_t(fetch->numBytes), out) == size_t(fetch->numBytes);
            written = std::fclose(out) == 0 && written;
        }
        FT_Face face = nullptr;
        if (written && library() && FT_New_Face(library(), path.c_str(), 0, &face) == 0) {
            fullKorean = face;
        } else {
            written = false;
        }
    }
    if (written) {
        lateKorean = Late::Ready;
        spdlog::info("the fuller Korean font arrived ({} bytes)", fetch->numBytes);
    } else {
        // The small cut stays: syllables it lacks are reported as before.
        lateKorean = Late::Failed;
        spdlog::warn("the fuller Korean font could not be fetched (status {})", fetch->status);
    }
    ++version;  // either way, text drawn meanwhile is drawn again
    emscripten_fetch_close(fetch);
}

void fetchFullKorean() {
    lateKorean = Late::Loading;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = fullKoreanArrived;
    attr.onerror = fullKoreanArrived;
    emscripten_fetch(&attr, kFullKorean);
}

}  // namespace

unsigned fontsVersion() { return version; }

std::optional<FontFile> findFont(FontKind kind) {
    if (kind == FontKind::Korean && lateKorean == Late::Ready) return FontFile{fullKoreanPath(), 0};
    if (!faceOf(kind)) return std::nullopt;
    return FontFile{pathOf(kind), 0};
}

bool fontHasChar(FontKind kind, char32_t codePoint) {
    if (kind == FontKind::Korean && lateKorean == Late::Ready)
        return FT_Get_Char_Index(fullKorean, FT_ULong(codePoint)) != 0;
    FT_Face f = faceOf(kind);
    if (f && FT_Get_Char_Index(f, FT_ULong(codePoint)) != 0) return true;
    if (kind != FontKind::Korean || !isHangulSyllable(codePoint)) return false;
    // While the fuller font is on its way the syllable counts as drawable: it shows once the
    // font is in (fontsVersion moves), and is reported only if the font never comes.
    if (lateKorean == Late::Idle) fetchFullKorean();
    return lateKorean == Late::Loading;
}

}  // namespace tw
