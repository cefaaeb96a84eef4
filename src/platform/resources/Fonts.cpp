#include "platform/resources/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <mutex>

// GCC names an address-sanitized build by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define TW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef TW_ADDRESS_SANITIZER
// fontconfig 2.14 loses a few bytes while parsing its configuration, once per process;
// that is its leak, not ours, and it would fail every sanitizer run that looks up a font.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace tw {
namespace {

struct Wanted {
    const char* family;
    const char* style;
    const char* lang;      // nullptr: any
    const char* fallback;  // Debian's path, used when fontconfig answers with another family
    int fallbackIndex;
};

// Indexed by the numeric value of FontKind, so the rows must keep the order of that enum: Latin,
// LatinBold, Korean, Emoji.
constexpr std::array<Wanted, 4> kWanted{{
    {"Noto Sans", "Regular", nullptr, "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 0},
    {"Noto Sans", "Bold", nullptr, "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", 0},
    {"Noto Sans CJK KR", "Regular", "ko", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1},
    {"Noto Color Emoji", "Regular", nullptr, "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0},
}};

struct Found {
    std::optional<FontFile> file;
    FcCharSet* charset = nullptr;  // owned reference, for coverage questions
    Found() = default;
    Found(const Found&) = delete;
    Found& operator=(const Found&) = delete;
    // Swapping hands the old charset to the other object, whose destructor releases it, so each
    // reference is dropped once.
    Found& operator=(Found&& o) noexcept {
        std::swap(file, o.file);
        std::swap(charset, o.charset);
        return *this;
    }
    Found(Found&& o) noexcept { *this = std::move(o); }
    ~Found() {
        if (charset) FcCharSetDestroy(charset);
    }
};

std::string lower(std::string s) {
    // The unsigned char parameter keeps bytes above 127 from turning negative, which std::tolower
    // does not accept.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

Found lookUp(const Wanted& w) {
    Found out;
    if (!FcInit()) {
        spdlog::warn("fontconfig failed to start");
    } else {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(w.family));
        FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>(w.style));
        if (w.lang) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(w.lang));
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pat, &res);
        FcPatternDestroy(pat);
        if (match) {
            FcChar8* family = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            FcCharSet* cs = nullptr;
            // fontconfig always answers with some font: accept it only when it is the family asked.
            if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                lower(reinterpret_cast<const char*>(family)) == lower(w.family)) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                // The strings and the charset belong to the match pattern: the path is copied into
                // a std::string and the charset gets its own reference, so both outlive
                // FcPatternDestroy below.
                out.file = FontFile{reinterpret_cast<const char*>(file), index};
                if (FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch)
                    out.charset = FcCharSetCopy(cs);
            }
            FcPatternDestroy(match);
        }
    }
    if (!out.file) {
        std::error_code ec;
        if (std::filesystem::exists(w.fallback, ec)) {
            out.file = FontFile{w.fallback, w.fallbackIndex};
        } else {
            spdlog::warn("font {} {} not found", w.family, w.style);
        }
    }
    return out;
}

const Found& found(FontKind kind) {
    static std::array<Found, 4> cache;
    static std::array<std::once_flag, 4> once;
    auto i = static_cast<size_t>(kind);
    // A failed lookup is kept as well, so a font installed later is not noticed until the process
    // restarts. The arrays are static, so the returned reference stays valid after the call.
    std::call_once(once[i], [i] { cache[i] = lookUp(kWanted[i]); });
    return cache[i];
}

}  // namespace

std::optional<FontFile> findFont(FontKind kind) { return found(kind).file; }

unsigned fontsVersion() { return 0; }  // the desktop's fonts stay as found

// Without a charset the answer is false and fontconfig is not asked.
bool fontHasChar(FontKind kind, char32_t codePoint) {
    const Found& f = found(kind);
    return f.charset && FcCharSetHasChar(f.charset, static_cast<FcChar32>(codePoint));
}

}  // namespace tw
