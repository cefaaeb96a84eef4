#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/resources/CharClass.h"
#include "platform/resources/Fonts.h"

namespace tw {
namespace {

struct CodePoint {
    char32_t c;
    size_t begin, end;  // byte range in the source
};

std::vector<CodePoint> decode(std::string_view s) {
    std::vector<CodePoint> out;
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = n > 0 && i + n <= s.size();
        for (int k = 1; ok && k < n; ++k) {
            auto t = static_cast<unsigned char>(s[i + k]);
            if ((t >> 6) != 2) ok = false;
            c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {  // a broken byte travels on as one replacement unit
            out.push_back({0xFFFD, i, i + 1});
            ++i;
            continue;
        }
        out.push_back({c, i, i + n});
        i += n;
    }
    return out;
}

bool inRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

bool isKoreanOrCjk(char32_t c) {
    return inRange(c, 0x1100, 0x11FF) ||  // Hangul jamo
           inRange(c, 0x2E80, 0x2FDF) ||  // CJK radicals
           inRange(c, 0x2FF0, 0x31FF) ||  // ideographic description, CJK symbols, kana, bopomofo,
                                          // Hangul compatibility jamo, kanbun, strokes
           inRange(c, 0x3200, 0x4DBF) ||  // enclosed CJK, compatibility, extension A
           inRange(c, 0x4E00, 0x9FFF) ||  // unified ideographs
           inRange(c, 0xA960, 0xA97F) ||  // Hangul jamo extended A
           inRange(c, 0xAC00, 0xD7FF) ||  // Hangul syllables, jamo extended B
           inRange(c, 0xF900, 0xFAFF) ||  // compatibility ideographs
           inRange(c, 0xFE30, 0xFE4F) ||  // CJK compatibility forms
           inRange(c, 0xFF00, 0xFFEF) ||  // half- and full-width forms
           inRange(c, 0x20000, 0x3FFFF);  // supplementary ideographs
}

bool isRegionalIndicator(char32_t c) { return inRange(c, 0x1F1E6, 0x1F1FF); }
bool isSkinTone(char32_t c) { return inRange(c, 0x1F3FB, 0x1F3FF); }
bool isTag(char32_t c) { return inRange(c, 0xE0020, 0xE007F); }
bool isKeycapBase(char32_t c) { return (c >= '0' && c <= '9') || c == '#' || c == '*'; }

// Marks and joiners that belong to whatever precedes them.
bool isAttached(char32_t c) {
    return isCombiningMark(c) || c == 0x200C || c == 0x200D || inRange(c, 0xFE00, 0xFE0F);
}

// Spaces and punctuation (and ASCII symbols) that every text font has.
bool isNeutral(char32_t c) {
    if (isUnicodeWhiteSpace(c)) return true;
    if (isUnicodePunct(c)) return true;
    return c < 0x80 && !std::isalnum(static_cast<int>(c)) && c >= 0x20;
}

// Length (in code points) of the emoji cluster starting at i, or 0 when none starts there.
size_t emojiCluster(const std::vector<CodePoint>& cps, size_t i) {
    auto at = [&](size_t k) -> char32_t { return k < cps.size() ? cps[k].c : 0; };
    char32_t c = at(i);
    size_t n = 0;
    if (isRegionalIndicator(c)) {
        n = isRegionalIndicator(at(i + 1)) ? 2 : 1;
        return n;
    }
    if (isKeycapBase(c)) {
        if (at(i + 1) == 0x20E3) return 2;
        if (at(i + 1) == 0xFE0F && at(i + 2) == 0x20E3) return 3;
        return 0;
    }
    if (!isPictographic(c) || c < 0x80) return 0;
    bool start = false;
    if (at(i + 1) == 0xFE0E) return 0;  // text presentation asked for
    if (at(i + 1) == 0xFE0F || isEmojiPresentation(c) || isSkinTone(at(i + 1))) {
        start = true;
    } else {
        // Text-default pictographs (©, ♥, ☺ ...): the text font when it has them.
        start = !fontHasChar(FontKind::Latin, c) && fontHasChar(FontKind::Emoji, c);
    }
    if (!start) return 0;
    n = 1;
    while (i + n < cps.size()) {
        char32_t d = at(i + n);
        if (d == 0xFE0F || d == 0x20E3 || isSkinTone(d) || isTag(d)) {
            ++n;
        } else if (d == 0x200D && i + n + 1 < cps.size()) {
            n += 2;  // joiner and the pictograph it joins
        } else {
            break;
        }
    }
    return n;
}

}  // namespace

std::vector<TextRun> splitRuns(std::string_view utf8, bool bold) {
    const FontKind latin = bold ? FontKind::LatinBold : FontKind::Latin;
    std::vector<TextRun> runs;
    std::string pending;  // neutrals before the first strong character
    auto append = [&](FontKind kind, std::string_view bytes) {
        if (runs.empty() || runs.back().font != kind) runs.push_back({kind, std::string{}});
        runs.back().text += bytes;
    };
    auto strong = [&](FontKind kind, std::string_view bytes) {
        if (!pending.empty()) {
            append(kind == FontKind::Emoji ? latin : kind, pending);
            pending.clear();
        }
        append(kind, bytes);
    };

    auto cps = decode(utf8);
    for (size_t i = 0; i < cps.size();) {
        if (size_t n = emojiCluster(cps, i)) {
            strong(FontKind::Emoji, utf8.substr(cps[i].begin, cps[i + n - 1].end - cps[i].begin));
            i += n;
            continue;
        }
        const CodePoint& cp = cps[i];
        std::string_view bytes = utf8.substr(cp.begin, cp.end - cp.begin);
        ++i;
        if (isKoreanOrCjk(cp.c)) {
            strong(FontKind::Korean, bytes);
        } else if (isAttached(cp.c) || isNeutral(cp.c)) {
            // The emoji font has spaces but hardly any punctuation: that goes to the text font.
            if (runs.empty()) {
                pending += bytes;
            } else if (runs.back().font == FontKind::Emoji && !fontHasChar(FontKind::Emoji, cp.c)) {
                append(latin, bytes);
            } else {
                append(runs.back().font, bytes);
            }
        } else if (cp.c >= 0x80 && !fontHasChar(FontKind::Latin, cp.c) &&
                   fontHasChar(FontKind::Korean, cp.c)) {
            strong(FontKind::Korean, bytes);  // symbols such as ★ that only the CJK font has
        } else {
            strong(latin, bytes);
        }
    }
    if (!pending.empty()) append(latin, pending);
    return runs;
}

std::vector<char32_t> missingGlyphs(const TextRun& run) {
    std::vector<char32_t> out;
    for (const CodePoint& cp : decode(run.text)) {
        const char32_t c = cp.c;
        // Joiners and selectors shape the emoji they follow; they need no glyph of their own.
        if (c < 0x20 || c == 0xFE0E || c == 0xFE0F || c == 0x200D || c == 0x20E3 || isSkinTone(c) || isTag(c))
            continue;
        if (!fontHasChar(run.font, c) && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

}  // namespace tw
